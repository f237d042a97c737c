// Emscripten's glutMainLoop leaves the first frame to the next animation frame. Drawn
// there, it reaches the screen only once the browser has also built the GL emulation's shader
// for it, which takes longer than the frame. Drawn at once, as freeglut draws a window as soon
// as it is shown, the shader is built while the page waits for that frame: the first frame
// comes about a frame sooner. Whatever asks for a redraw later is drawn on animation frames as
// before.
mergeInto(LibraryManager.library, {
  glutMainLoop__deps: ['$GLUT', '$Browser'],
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    if (GLUT.reshapeFunc) {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(canvas.width, canvas.height);
    if (GLUT.displayFunc) {
      Browser.mainLoop.runIter(function() {
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
      });
    }
    throw 'unwind';
  },
});
