# Included where the program is defined, for Windows: its resources (the icon, rendered from
# the project's one SVG at build time, the version information from the project's version,
# name, summary and LICENSE's copyright line, and the manifest), compiled with windres and
# linked in. The zip's README.txt is made in every build (CMakeLists.txt).
enable_language(RC)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)

set(windows_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(svg ${PROJECT_SOURCE_DIR}/packaging/interactive-rectangle.svg)
set(RECT_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/interactive-rectangle.ico)
set(RECT_WINDOWS_MANIFEST ${windows_dir}/interactive-rectangle.manifest)

# The sizes Windows picks from for the title bar, the taskbar and Explorer's views. The
# largest goes in as PNG, as Windows takes it since Vista; the others as bitmaps.
set(icon_images "")
set(icon_pngs "")
foreach(size IN ITEMS 16 24 32 48 64 256)
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${svg}
        DEPENDS ${svg}
        VERBATIM)
    list(APPEND icon_pngs ${png})
    if(size EQUAL 256)
        list(APPEND icon_images --raw=${png})
    else()
        list(APPEND icon_images ${png})
    endif()
endforeach()
add_custom_command(OUTPUT ${RECT_WINDOWS_ICON}
    COMMAND ${ICOTOOL} --create --output=${RECT_WINDOWS_ICON} ${icon_images}
    DEPENDS ${icon_pngs}
    VERBATIM)

configure_file(${windows_dir}/interactive-rectangle.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/interactive-rectangle.rc @ONLY)
target_sources(interactive-rectangle PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/interactive-rectangle.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/interactive-rectangle.rc PROPERTIES
    OBJECT_DEPENDS "${RECT_WINDOWS_ICON};${RECT_WINDOWS_MANIFEST}")

