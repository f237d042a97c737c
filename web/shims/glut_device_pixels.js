// Emscripten's GLUT makes the drawing buffer the window's size in CSS pixels, so on a screen
// of two or three device pixels to the CSS pixel the browser stretches it and every edge is
// soft. Here the buffer follows the canvas's size in device pixels, as the browser reports it
// (its device-pixel content box, or the CSS size times the pixel ratio where it has none), the
// viewport covers the whole buffer, and the pointer's position is given in the window's own
// pixels (the size it asked for), so the program's fixed projection shows the same scene,
// sharp, and a press picks the point of the scene under it. The program sets no viewport of its own.
mergeInto(LibraryManager.library, {
  glutInitWindowSize_glut: LibraryManager.library.glutInitWindowSize,
  glutInitWindowSize_glut__deps: LibraryManager.library.glutInitWindowSize__deps,
  glutInitWindowSize__deps: ['glutInitWindowSize_glut', '$GLUT', '$Browser', 'glutPostRedisplay'],
  glutInitWindowSize: function(width, height) {
    _glutInitWindowSize_glut(width, height);
    var canvas = Module['canvas'];
    // Every handler of GLUT's reads the pointer through this: wrapped here, as the program
    // starts, since Emscripten's versions write the function in forms that cannot be copied
    // into a library of their own.
    var inBuffer = Browser.calculateMouseEvent;
    Browser.calculateMouseEvent = function(event) {
      var lastX = Browser.mouseX;
      var lastY = Browser.mouseY;
      inBuffer.call(Browser, event);
      Browser.mouseX *= GLUT.initWindowWidth / canvas.width;
      Browser.mouseY *= GLUT.initWindowHeight / canvas.height;
      Browser.mouseMovementX = Browser.mouseX - lastX;
      Browser.mouseMovementY = Browser.mouseY - lastY;
    };
    // The buffer made that many device pixels, and the viewport with it.
    function resize(deviceWidth, deviceHeight) {
      deviceWidth = Math.max(1, Math.round(deviceWidth));
      deviceHeight = Math.max(1, Math.round(deviceHeight));
      if (canvas.width == deviceWidth && canvas.height == deviceHeight) return;
      canvas.width = deviceWidth;
      canvas.height = deviceHeight;
      if (typeof GLctx != 'undefined' && GLctx) {
        GLctx.viewport(0, 0, deviceWidth, deviceHeight);
        _glutPostRedisplay();
      }
    }
    // At first the canvas's CSS size is the window's, where the page is wide enough: sized
    // now, before the context is made, the first frame is already sharp without a layout.
    var ratio = window.devicePixelRatio || 1;
    resize(width * ratio, height * ratio);
    if (typeof ResizeObserver == 'undefined') return;
    function fromCssSize() {
      var box = canvas.getBoundingClientRect();
      if (box.width > 0 && box.height > 0) {
        resize(box.width * window.devicePixelRatio, box.height * window.devicePixelRatio);
      }
    }
    var observer = new ResizeObserver(function(entries) {
      var entry = entries[entries.length - 1];
      var device = entry['devicePixelContentBoxSize'] && entry['devicePixelContentBoxSize'][0];
      if (device) resize(device['inlineSize'], device['blockSize']);
      else fromCssSize();
    });
    try {
      observer.observe(canvas, { 'box': 'device-pixel-content-box' });
    } catch (e) {
      // A browser without the device-pixel box hears of a new ratio (a zoom, another screen)
      // from the media query that holds only at the ratio it had.
      observer.observe(canvas);
      (function watchRatio() {
        var query = window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
        query.addEventListener('change', function() {
          fromCssSize();
          watchRatio();
        }, { 'once': true });
      })();
    }
  },
});
