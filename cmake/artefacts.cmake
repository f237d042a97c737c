# The downloads' paths from tools/artefacts.sh, as the tests take them (a test whose artefact is
# missing reports skipped): RECT_WINDOWS_PROGRAM, RECT_WINDOWS_ZIP, RECT_WEB_SITE.
set(rect_artefacts_file ${PROJECT_SOURCE_DIR}/tools/artefacts.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${rect_artefacts_file})
file(STRINGS ${rect_artefacts_file} rect_artefact_lines REGEX "^[A-Za-z]+=")
set(version ${PROJECT_VERSION})
foreach(line IN LISTS rect_artefact_lines)
    string(REGEX MATCH "^([A-Za-z]+)=(.*)$" unused "${line}")
    string(CONFIGURE "${CMAKE_MATCH_2}" rect_artefact_${CMAKE_MATCH_1})
endforeach()
unset(version)

# Each may be given with -D instead, to test an artefact from elsewhere.
foreach(artefact IN ITEMS WINDOWS_PROGRAM:WindowsProgram WINDOWS_ZIP:WindowsZip WEB_SITE:WebSite)
    string(REPLACE ":" ";" names ${artefact})
    list(GET names 0 variable)
    list(GET names 1 name)
    if(NOT RECT_${variable})
        set(RECT_${variable} "${PROJECT_SOURCE_DIR}/${rect_artefact_${name}}")
    endif()
endforeach()
