// Emscripten's GLUT listens for keys on the whole window, swallows Tab, Escape, Enter and
// every letter wherever the focus is (a keyboard trap), and makes its character from the key
// code, lower-cased unless Shift is held: with Caps Lock on, "G" arrives as "g", and a layout
// whose keys are elsewhere (Dvorak, AZERTY) types the wrong letters. This handler passes on the
// character the key event itself carries, only while the canvas has the focus, and only
// printable Latin-1 ones: freeglut on X11 also gives Escape, Tab, Return, BackSpace and Delete
// as characters, but on the page those, and everything else, stay the browser's (no keyboard
// trap). Keys held with Ctrl, Alt or Meta are the browser's shortcuts.
LibraryManager.library.$GLUT.onKeydown = function(event) {
  if (event.target != Module['canvas'] || !GLUT.keyboardFunc || event['isComposing']) return;
  if ((event.ctrlKey || event.altKey || event.metaKey) && !event['getModifierState']('AltGraph')) return;
  var key = event.key;
  var code = key.length == 1 ? key.charCodeAt(0) : 0;
  if (code < 0x20 || code == 0x7f || code > 0xff) return;
  event.preventDefault();
  GLUT.saveModifiers(event);
  {{{ makeDynCall('viii', 'GLUT.keyboardFunc') }}}(code, Browser.mouseX, Browser.mouseY);
};
