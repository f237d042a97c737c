// What Emscripten leaves undone around the WebGL context, which the page then reports:
// - Without WebGL, glutCreateWindow fails and the program's next GL call throws a TypeError.
//   Here the page is told (Module.onNoWebGL) and the program stops quietly, as glutMainLoop
//   does, before drawing.
// - On a lost context nothing prevents the default, so the browser never gives it back, and
//   nothing rebuilds what the GL emulation had made in it. Here the loss is accepted, and on
//   restoration the emulation's buffers and shaders are made again, the clear colour set
//   again and the scene redrawn as it stands. The page hears of both (Module.onContextLost,
//   Module.onContextRestored(failure or null)).
mergeInto(LibraryManager.library, {
  glClearColor_webgl: LibraryManager.library.glClearColor,
  glClearColor__deps: ['glClearColor_webgl'],
  glClearColor: function(red, green, blue, alpha) {
    GL.clearColour = [red, green, blue, alpha];
    _glClearColor_webgl(red, green, blue, alpha);
  },

  glutCreateWindow_glut: LibraryManager.library.glutCreateWindow,
  glutCreateWindow_glut__deps: LibraryManager.library.glutCreateWindow__deps,
  glutCreateWindow__deps: ['glutCreateWindow_glut', '$GL', '$GLImmediate', 'glutPostRedisplay'],
  glutCreateWindow: function(name) {
    var canvas = Module['canvas'];
    if (!_glutCreateWindow_glut(name)) {
      if (Module['onNoWebGL']) Module['onNoWebGL']();
      throw 'unwind';
    }
    canvas.addEventListener('webglcontextlost', function(event) {
      event.preventDefault();
      if (Module['onContextLost']) Module['onContextLost']();
    });
    canvas.addEventListener('webglcontextrestored', function() {
      var failure = null;
      try {
        GLImmediate.rendererCache = GLImmediate.MapTreeLib.create();
        GLImmediate.currentRenderer = GLImmediate.lastRenderer = null;
        GLImmediate.lastArrayBuffer = GLImmediate.lastProgram = null;
        GLImmediate.lastStride = -1;
        GL.currProgram = GL.currArrayBuffer = GL.currElementArrayBuffer = 0;
        GL.generateTempBuffers(true, GL.currentContext);
        if (GL.clearColour) GLctx.clearColor.apply(GLctx, GL.clearColour);
        _glutPostRedisplay();
      } catch (e) {
        failure = e;
      }
      if (Module['onContextRestored']) Module['onContextRestored'](failure);
    });
    return 1;
  },
});
