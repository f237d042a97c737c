# The harness's tables (harness/systems.ini, harness/architectures.ini,
# harness/live_program/desktops.ini) as CMake reads
# them: through tools/table.sh, their one reader, which refuses a malformed table with its file
# and line when CMake configures. After rect_read_table(TABLE PREFIX):
#   <PREFIX>S               the entries' names, in the table's order
#   <PREFIX>_<name>_KEYS    the keys its entry gives, in the table's order
#   <PREFIX>_<name>_<key>   each field's value as the table writes it (the key as written)
# rect_table_as_cpp(PREFIX VARIABLE) puts the table in VARIABLE as the C++ initializer of a
# std::vector<TableEntry> (harness/live_program/harness_tables.h).
# rect_read_harness_tables() reads the harness's three: RECT_DESKTOP_TABLE with the prefix
# desktop_table, RECT_SYSTEM_TABLE with system_table, RECT_ARCHITECTURE_TABLE with
# architecture_table.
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
            list(APPEND keys_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
        else()
            list(APPEND names ${line})
            set(keys_${line} "")
        endif()
    endwhile()
    foreach(name IN LISTS names)
        set(${prefix}_${name}_KEYS ${keys_${name}} PARENT_SCOPE)
    endforeach()
    set(${prefix}S ${names} PARENT_SCOPE)
endfunction()

function(rect_table_as_cpp prefix variable)
    # Raw string literals take every value as written, backslashes and quotes included.
    set(open "R\"table(")
    set(close ")table\"")
    set(text "{\n")
    foreach(name IN LISTS ${prefix}S)
        string(APPEND text "    {${open}${name}${close}, {\n")
        foreach(key IN LISTS ${prefix}_${name}_KEYS)
            set(value "${${prefix}_${name}_${key}}")
            string(FIND "${value}" "${close}" clash)
            if(NOT clash EQUAL -1)
                message(FATAL_ERROR "[${name}] ${key}: a value may not hold ${close}")
            endif()
            string(APPEND text "        {${open}${key}${close}, ${open}${value}${close}},\n")
        endforeach()
        string(APPEND text "    }},\n")
    endforeach()
    string(APPEND text "}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(RECT_DESKTOP_TABLE ${PROJECT_SOURCE_DIR}/harness/live_program/desktops.ini)
# Another systems table may be given, to configure the registration of what one proves.
set(RECT_SYSTEM_TABLE ${PROJECT_SOURCE_DIR}/harness/systems.ini CACHE FILEPATH
    "The table of the systems the program is proven on")
set(RECT_ARCHITECTURE_TABLE ${PROJECT_SOURCE_DIR}/harness/architectures.ini)
macro(rect_read_harness_tables)
    rect_read_table(${RECT_DESKTOP_TABLE} desktop_table)
    rect_read_table(${RECT_SYSTEM_TABLE} system_table)
    rect_read_table(${RECT_ARCHITECTURE_TABLE} architecture_table)
endmacro()
