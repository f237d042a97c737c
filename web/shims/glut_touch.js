// Emscripten's GLUT turns touches into left-button mouse events from a passive listener
// on the window: a touch drag also scrolls the page, every touch logs a warning, and nothing
// gives the button that tilts. Here one finger on the canvas is the button that drags, held
// from touch to lift, and a long press (half a second within a few pixels of where it
// started, the platform's convention for the secondary action) adds a click of the button
// that tilts where the finger is. The listeners are on the canvas and not passive, so the page
// neither scrolls nor zooms under them, and touches elsewhere are the browser's.
LibraryManager.library.$GLUT.touchHandler = function() {};
mergeInto(LibraryManager.library, {
  glutInit_glut: LibraryManager.library.glutInit,
  glutInit_glut__deps: LibraryManager.library.glutInit__deps,
  glutInit__deps: ['glutInit_glut'],
  glutInit: function(argcp, argv) {
    _glutInit_glut(argcp, argv);
    var canvas = Module['canvas'];
    // The program's buttons, as GLUT and the page's events number them (0 left, 1 middle,
    // 2 right): texts.Buttons holds them to the tests' models.
    var DragButton = 0;
    var TiltButton = 2;
    var LongPressMs = 500;
    var SlopPx = 10;
    var finger = null;

    function send(type, button, touch) {
      canvas.dispatchEvent(new MouseEvent(type, {
        'bubbles': true, 'cancelable': true, 'view': window, 'button': button,
        'clientX': touch.clientX, 'clientY': touch.clientY,
        'screenX': touch.screenX, 'screenY': touch.screenY
      }));
    }
    function held(event) {
      for (var i = 0; finger && i < event.changedTouches.length; ++i) {
        if (event.changedTouches[i].identifier == finger.id) return event.changedTouches[i];
      }
      return null;
    }
    function stillPressing() {
      finger.timer = 0;
      send('mousedown', TiltButton, finger.touch);
      send('mouseup', TiltButton, finger.touch);
    }

    canvas.addEventListener('touchstart', function(event) {
      event.preventDefault();
      if (finger) return;
      var touch = event.changedTouches[0];
      finger = { id: touch.identifier, x: touch.clientX, y: touch.clientY, touch: touch };
      send('mousedown', DragButton, touch);
      finger.timer = setTimeout(stillPressing, LongPressMs);
    }, { 'passive': false });
    canvas.addEventListener('touchmove', function(event) {
      event.preventDefault();
      var touch = held(event);
      if (!touch) return;
      finger.touch = touch;
      if (finger.timer && Math.hypot(touch.clientX - finger.x, touch.clientY - finger.y) > SlopPx) {
        clearTimeout(finger.timer);
        finger.timer = 0;
      }
      send('mousemove', DragButton, touch);
    }, { 'passive': false });
    function lift(event) {
      event.preventDefault();
      var touch = held(event);
      if (!touch) return;
      clearTimeout(finger.timer);
      finger = null;
      send('mouseup', DragButton, touch);
    }
    canvas.addEventListener('touchend', lift, { 'passive': false });
    canvas.addEventListener('touchcancel', lift, { 'passive': false });
  },
});
