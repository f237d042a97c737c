// Emscripten's glutMainLoop leaves the first frame to the next animation frame. Drawn
// there, it reaches the screen only once the browser has also built the GL emulation's shader
// for it, which takes longer than the frame. Drawn at once, as freeglut draws a window as soon
// as it is shown, the shader is built while the page waits for that frame: the first frame
// comes about a frame sooner. Whatever asks for a redraw later is drawn on animation frames as
// before. The main loop is Emscripten's, under the name this version gives it (see
// cmake/web_shims.cmake).
mergeInto(LibraryManager.library, {
  glutMainLoop__deps: ['$GLUT', 'glutPostRedisplay'],
  glutMainLoop: function() {
    var canvas = Module['canvas'];
    if (GLUT.reshapeFunc) {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(canvas.width, canvas.height);
    if (GLUT.displayFunc) {
      @RECT_EMSCRIPTEN_MAIN_LOOP@.runIter(function() {
        {{{ makeDynCall('v', 'GLUT.displayFunc') }}}();
      });
    }
    throw 'unwind';
  },
});
