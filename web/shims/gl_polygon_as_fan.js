// Emscripten's legacy GL emulation draws no GL_POLYGON: glEnd throws "unsupported
// immediate mode 9" and the frame shows only its clear colour. It draws GL_TRIANGLE_FAN, and a
// GL polygon is convex by definition, so a fan over its vertices fills exactly its pixels.
// Drop this when the emulation takes GL_POLYGON (see it: build the web preset without it and
// open the page; the browser's console shows the error on every frame).
mergeInto(LibraryManager.library, {
  glBegin_emulated: LibraryManager.library.glBegin,
  glBegin_emulated__deps: LibraryManager.library.glBegin__deps,
  glBegin__deps: ['glBegin_emulated'],
  glBegin: function(mode) {
    var GL_POLYGON = 0x9;
    var GL_TRIANGLE_FAN = 0x6;
    _glBegin_emulated(mode == GL_POLYGON ? GL_TRIANGLE_FAN : mode);
  },
});
