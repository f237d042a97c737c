// Emscripten's GLUT hands the motion handlers the pointer's previous position, not the
// one it has moved to, so a drag lags one event behind and loses its last move (one step of
// +30, +40 moves the shape nothing). This is its own handler with the new position passed on.
// Drop it when GLUT.onMousemove passes newX and newY (see it: build the web preset without
// this file and drag the square in one step).
LibraryManager.library.$GLUT.onMousemove = function(event) {
  var lastX = Browser.mouseX;
  var lastY = Browser.mouseY;
  Browser.calculateMouseEvent(event);
  var newX = Browser.mouseX;
  var newY = Browser.mouseY;
  if (newX == lastX && newY == lastY) return;
  if (GLUT.buttons == 0 && event.target == Module['canvas'] && GLUT.passiveMotionFunc) {
    event.preventDefault();
    GLUT.saveModifiers(event);
    {{{ makeDynCall('vii', 'GLUT.passiveMotionFunc') }}}(newX, newY);
  } else if (GLUT.buttons != 0 && GLUT.motionFunc) {
    event.preventDefault();
    GLUT.saveModifiers(event);
    {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(newX, newY);
  }
};
