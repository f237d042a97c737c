# The colour keys' words (packaging/colour_keys.ini, read through tools/table.sh), as the
# texts that describe the program take them. After include():
#   RECT_COLOUR_KEYS         the keys in a sentence: "r, g and b"
#   RECT_COLOUR_KEYS_MAN     the same in the man page's bold: "\fBr\fR, \fBg\fR and \fBb\fR"
#   RECT_COLOUR_KEYS_HTML    the same in the page's <kbd>: "<kbd>r</kbd>, <kbd>g</kbd> and ..."
#   RECT_KEY_COLOURS         their colours in a sentence: "red, green or half-intensity blue"
# and ${PROJECT_BINARY_DIR}/texts/colour-keys.html, the page's sentence of them, which
# ./package.sh web seals into the page (web/seal_page.mjs).
include(${CMAKE_CURRENT_LIST_DIR}/tables.cmake)
set(RECT_COLOUR_KEY_TABLE ${PROJECT_SOURCE_DIR}/packaging/colour_keys.ini)
rect_read_table(${RECT_COLOUR_KEY_TABLE} colour_key_table)

# ITEMS joined as a sentence names them: "a, b LAST c".
function(rect_join_in_words variable last)
    list(LENGTH ARGN count)
    set(text "")
    set(index 0)
    foreach(item IN LISTS ARGN)
        math(EXPR index "${index} + 1")
        if(index EQUAL 1)
            set(text "${item}")
        elseif(index EQUAL count)
            string(APPEND text " ${last} ${item}")
        else()
            string(APPEND text ", ${item}")
        endif()
    endforeach()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(keys "")
set(keys_man "")
set(keys_html "")
set(colours "")
foreach(key IN LISTS colour_key_tableS)
    if(NOT colour_key_table_${key}_colour)
        message(FATAL_ERROR "${RECT_COLOUR_KEY_TABLE}: [${key}] has no colour")
    endif()
    list(APPEND keys "${key}")
    list(APPEND keys_man "\\fB${key}\\fR")
    list(APPEND keys_html "<kbd>${key}</kbd>")
    list(APPEND colours "${colour_key_table_${key}_colour}")
endforeach()
rect_join_in_words(RECT_COLOUR_KEYS and ${keys})
rect_join_in_words(RECT_COLOUR_KEYS_MAN and ${keys_man})
rect_join_in_words(RECT_COLOUR_KEYS_HTML and ${keys_html})
rect_join_in_words(RECT_KEY_COLOURS or ${colours})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/texts/colour-keys.html
    CONTENT "the keys ${RECT_COLOUR_KEYS_HTML} colour the shape ${RECT_KEY_COLOURS}\n")
unset(keys)
unset(keys_man)
unset(keys_html)
unset(colours)
