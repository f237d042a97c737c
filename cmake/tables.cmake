# The harness's tables (harness/systems.ini, harness/live_program/desktops.ini) as CMake reads
# them: through the shell's reader, tools/table.sh, so that both read them alike and refuse
# the same faults (a key the table does not declare, named with its file and line) when
# CMake configures. After rect_read_table(TABLE PREFIX):
#   <PREFIX>S               the entries' names, in the table's order
#   <PREFIX>_<name>_<key>   each field's value as the table writes it (the key as written)
function(rect_read_table table prefix)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
    execute_process(
        COMMAND bash -c ". \"$1\" && table_entries \"$2\"" rect_read_table
                ${PROJECT_SOURCE_DIR}/tools/table.sh ${table}
        OUTPUT_VARIABLE entries ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${error}")
    endif()
    set(names "")
    # Line by line without making a list of them: a value may end in a backslash, which a
    # CMake list would read as escaping the separator after it.
    while(NOT entries STREQUAL "")
        string(FIND "${entries}" "\n" end)
        string(SUBSTRING "${entries}" 0 ${end} line)
        math(EXPR end "${end} + 1")
        string(SUBSTRING "${entries}" ${end} -1 entries)
        if(line MATCHES "^([^\t]+)\t([^\t]+)\t(.*)$")
            set(${prefix}_${CMAKE_MATCH_1}_${CMAKE_MATCH_2} "${CMAKE_MATCH_3}" PARENT_SCOPE)
        else()
            list(APPEND names ${line})
        endif()
    endwhile()
    set(${prefix}S ${names} PARENT_SCOPE)
endfunction()
