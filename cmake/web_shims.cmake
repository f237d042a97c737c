# The web build's shims (web/shims): each mends a fault of Emscripten's own code, and each is
# linked in only where this Emscripten's sources still show that fault. The shims replace
# Emscripten's internals, so only the versions they have been proven with are taken: another
# is refused with what to do, rather than built into a page that may not start.
#
# Which shims each proven version needs:
#   3.1.6 (Debian 12)    all eight
#   3.1.69 (Debian 13)   all eight: every fault is still there; wasm_at_once reads the module
#                        through findWasmBinary(), and glut_first_frame_now runs the frame
#                        through MainLoop, which 3.1.69 took out of Browser
set(RECT_EMSCRIPTEN_PROVEN 3.1.6 3.1.69)
if(NOT EMSCRIPTEN_VERSION IN_LIST RECT_EMSCRIPTEN_PROVEN)
    list(JOIN RECT_EMSCRIPTEN_PROVEN ", " proven)
    message(FATAL_ERROR "This is Emscripten ${EMSCRIPTEN_VERSION}. The web build's shims "
        "(web/shims, see cmake/web_shims.cmake) replace Emscripten's own code and have been "
        "proven with Emscripten ${proven} only: build the page with one of those (Debian 12's "
        "or 13's emscripten package), or prove the shims with this one and add it there.")
endif()

set(rect_emscripten_src ${EMSCRIPTEN_ROOT_PATH}/src)

# Whether Emscripten's FILE (under src/) has what REGEX finds.
function(rect_emscripten_has out file regex)
    file(READ ${rect_emscripten_src}/${file} text)
    if(text MATCHES "${regex}")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Links web/shims/FILE into TARGET as KIND (pre-js or js-library) where Emscripten's SOURCE
# shows its fault: HAS, the code with the fault, or LACKS, the code that mends it. A shim
# with @NAME@ placeholders is configured first.
function(rect_web_shim target kind file source how regex)
    rect_emscripten_has(has ${source} "${regex}")
    if((how STREQUAL "HAS" AND NOT has) OR (how STREQUAL "LACKS" AND has))
        message(STATUS "Web shim ${file}: not needed, Emscripten ${EMSCRIPTEN_VERSION} has mended it")
        return()
    endif()
    set(path ${PROJECT_SOURCE_DIR}/web/shims/${file})
    file(READ ${path} text)
    if(text MATCHES "@[A-Z_]+@")
        configure_file(${path} ${PROJECT_BINARY_DIR}/web_shims/${file} @ONLY)
        set(path ${PROJECT_BINARY_DIR}/web_shims/${file})
    endif()
    target_link_options(${target} INTERFACE "SHELL:--${kind} ${path}")
    set_property(TARGET ${target} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${path})
endfunction()

# What the configured shims name that Emscripten renamed: the one-file build's module, which
# 3.1.69 looks up only when it instantiates; and the main loop, which 3.1.69 took out of
# Browser into a library of its own.
rect_emscripten_has(has_find_wasm_binary preamble.js "function findWasmBinary")
if(has_find_wasm_binary)
    set(RECT_EMSCRIPTEN_WASM_BINARY_FILE "findWasmBinary()")
else()
    set(RECT_EMSCRIPTEN_WASM_BINARY_FILE "wasmBinaryFile")
endif()
rect_emscripten_has(has_main_loop library_eventloop.js "\\$MainLoop: {")
if(has_main_loop)
    set(RECT_EMSCRIPTEN_MAIN_LOOP MainLoop)
else()
    set(RECT_EMSCRIPTEN_MAIN_LOOP Browser.mainLoop)
endif()

# SUPPORT_ERRNO=0 trims the script where Emscripten still has errno support to trim; 3.1.69
# no longer does and warns of the setting.
set(RECT_EMSCRIPTEN_ERRNO_OPTION -sSUPPORT_ERRNO=0)
file(READ ${EMSCRIPTEN_ROOT_PATH}/tools/settings.py settings)
if(settings MATCHES "'SUPPORT_ERRNO': '")
    set(RECT_EMSCRIPTEN_ERRNO_OPTION "")
endif()

# A one-file build fetches its own data URL, or compiles the module asynchronously.
rect_web_shim(GLUT::GLUT pre-js wasm_at_once.js preamble.js HAS "instantiateAsync")
# The GL emulation throws on GL_POLYGON.
rect_web_shim(OpenGL::GL js-library gl_polygon_as_fan.js library_glemu.js HAS
    "unsupported immediate mode")
# Nothing handles a missing WebGL or a lost context.
rect_web_shim(GLUT::GLUT js-library gl_context.js library_glut.js LACKS "webglcontextlost")
# The motion handler is given the pointer's previous position.
rect_web_shim(GLUT::GLUT js-library glut_motion_position.js library_glut.js HAS
    "motionFunc'\\) }}}\\(lastX, lastY\\)")
# Keys are taken on the whole window, by key code.
rect_web_shim(GLUT::GLUT js-library glut_keys_as_typed.js library_glut.js HAS
    "window.addEventListener\\(\"keydown\", GLUT.onKeydown")
# Touches are mouse events from a passive listener on the window.
rect_web_shim(GLUT::GLUT js-library glut_touch.js library_glut.js HAS
    "window.addEventListener\\(\"touchstart\", GLUT.touchHandler")
# glutMainLoop leaves the first frame to the next animation frame.
rect_web_shim(GLUT::GLUT js-library glut_first_frame_now.js library_glut.js HAS
    "glutMainLoop: [^\n]*\n[^}]*_glutPostRedisplay\\(\\)")
# The drawing buffer is the window's size in CSS pixels, whatever the screen's pixel ratio.
rect_web_shim(GLUT::GLUT js-library glut_device_pixels.js library_glut.js LACKS
    "devicePixelRatio")
