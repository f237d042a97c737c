# The downloads' paths from tools/artefacts.sh, sourced by bash as the scripts source it, as the
# tests take them (a test whose artefact is missing reports skipped): RECT_WINDOWS_PROGRAM,
# RECT_WINDOWS_ZIP, RECT_WEB_SITE. Each may be given with -D instead, to test an artefact from
# elsewhere.
set(rect_artefacts_file ${PROJECT_SOURCE_DIR}/tools/artefacts.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rect_artefacts_file})
foreach(artefact IN ITEMS WINDOWS_PROGRAM:WindowsProgram WINDOWS_ZIP:WindowsZip WEB_SITE:WebSite)
    string(REPLACE ":" ";" names ${artefact})
    list(GET names 0 variable)
    list(GET names 1 name)
    if(NOT RECT_${variable})
        execute_process(
            COMMAND bash -c "version=$2 && . \"$1\" && printf %s \"\${!3}\"" rect_artefact
                    ${rect_artefacts_file} ${PROJECT_VERSION} ${name}
            OUTPUT_VARIABLE path ERROR_VARIABLE error RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR path STREQUAL "")
            message(FATAL_ERROR "no ${name} in ${rect_artefacts_file}: ${error}")
        endif()
        set(RECT_${variable} "${PROJECT_SOURCE_DIR}/${path}")
    endif()
endforeach()
