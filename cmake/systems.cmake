# The systems of harness/systems.ini, read for ctest. After include():
#   RECT_SYSTEMS                        the systems' names, in the table's order
#   RECT_SYSTEM_<name>_<KEY>            the keys ctest needs: ARCHITECTURE, PROVES, DESKTOPS,
#                                       as lists; EMULATED, whether its programs run here
#                                       under qemu (harness/architectures.ini names a qemu
#                                       for another architecture than this machine's); and
#                                       the folders of the copies of its root
#                                       that its programs run in (tools/roots.sh path):
#                                       ROOT (NAME), RUN_ROOT (NAME.run), TEST_ROOT
#                                       (NAME.test)

# The folder of a copy of a system's root (tools/roots.sh path COPY).
function(rect_copy_folder variable copy)
    execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/roots.sh path ${copy}
        OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} ${folder} PARENT_SCOPE)
endfunction()

set(RECT_SYSTEMS ${system_tableS})
foreach(system IN LISTS RECT_SYSTEMS)
    foreach(key IN ITEMS architecture proves desktops)
        string(TOUPPER ${key} variable)
        separate_arguments(value UNIX_COMMAND "${system_table_${system}_${key}}")
        set(RECT_SYSTEM_${system}_${variable} "${value}")
    endforeach()
    set(architecture ${RECT_SYSTEM_${system}_ARCHITECTURE})
    if(NOT architecture IN_LIST architecture_tableS)
        message(FATAL_ERROR "${RECT_SYSTEM_TABLE}: [${system}] names no architecture of "
            "${RECT_ARCHITECTURE_TABLE}: ${architecture}")
    endif()
    set(RECT_SYSTEM_${system}_EMULATED OFF)
    if(NOT architecture STREQUAL RECT_ARCHITECTURE AND architecture_table_${architecture}_qemu)
        set(RECT_SYSTEM_${system}_EMULATED ON)
    endif()
    foreach(desktop IN LISTS RECT_SYSTEM_${system}_DESKTOPS)
        if(NOT desktop IN_LIST RECT_DESKTOPS)
            message(FATAL_ERROR "${RECT_SYSTEM_TABLE}: [${system}] names no desktop of "
                "${RECT_DESKTOP_TABLE}: ${desktop}")
        endif()
    endforeach()
    rect_copy_folder(RECT_SYSTEM_${system}_ROOT ${system})
    foreach(kind IN ITEMS run test)
        string(TOUPPER ${kind} variable)
        rect_copy_folder(RECT_SYSTEM_${system}_${variable}_ROOT ${system}.${kind})
    endforeach()
endforeach()
unset(system)
unset(architecture)
unset(kind)
unset(desktop)
unset(variable)
unset(value)
