# The systems of harness/systems.ini, read for ctest. After include():
#   RECT_SYSTEMS                        the systems' names, in the table's order
#   RECT_SYSTEM_<name>_<KEY>            the keys ctest needs: ARCHITECTURE, PROVES, DESKTOPS,
#                                       as lists; and ROOT, its root's folder (tools/roots.sh)
set(RECT_SYSTEM_TABLE ${PROJECT_SOURCE_DIR}/harness/systems.ini)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RECT_SYSTEM_TABLE})

file(STRINGS ${RECT_SYSTEM_TABLE} rect_table_lines)
set(RECT_SYSTEMS "")
foreach(line IN LISTS rect_table_lines)
    if(line MATCHES "^\\[(.+)\\]$")
        set(system ${CMAKE_MATCH_1})
        list(APPEND RECT_SYSTEMS ${system})
        execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/tools/roots.sh path ${system}
            OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(RECT_SYSTEM_${system}_ROOT ${root})
    elseif(line MATCHES "^(architecture|proves|desktops) *= *(.*)$" AND DEFINED system)
        string(TOUPPER "${CMAKE_MATCH_1}" key)
        separate_arguments(value UNIX_COMMAND "${CMAKE_MATCH_2}")
        set(RECT_SYSTEM_${system}_${key} "${value}")
    endif()
endforeach()
unset(system)
unset(root)
