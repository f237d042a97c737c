// Emscripten compiles the WebAssembly inside a one-file build asynchronously, after reading
// it (3.1.6 by fetching its data URL, which the page's policy would have to allow as a
// connection): trips through the event loop before the program starts. The module is
// a few kilobytes, well under what a browser compiles at once on its main thread, so here it
// is decoded and instantiated as the script runs, and the program starts right after: its
// first frame comes about a sixth sooner. A browser that refuses to compile it (a policy
// without 'wasm-unsafe-eval') aborts, which the page reports.
Module['instantiateWasm'] = function(imports, receiveInstance) {
  try {
    // The module's data URL, as this Emscripten holds it (see cmake/web_shims.cmake).
    var module = new WebAssembly.Module(tryParseAsDataURI(@RECT_EMSCRIPTEN_WASM_BINARY_FILE@));
    var instance = new WebAssembly.Instance(module, imports);
    receiveInstance(instance, module);
    return instance.exports;
  } catch (e) {
    abort(e);
  }
};
