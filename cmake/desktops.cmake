# The desktops of harness/live_program/desktops.ini, read for ctest: which suites run on each,
# under what names, labels and environment. After include():
#   RECT_DESKTOPS                       the desktops' names, in the table's order
#   RECT_DESKTOP_<name>_<KEY>           the keys of its entry that ctest needs: SUITES,
#                                       LABELS, ENVIRONMENT (with ${...} expanded), FIXTURE
#                                       and TIMEOUT, as lists; and UNAVAILABLE, why it does
#                                       not run on this machine's architecture, where it
#                                       does not
#   rect_add_desktop_tests(TARGET SUITE <suite> [TIMEOUT <seconds>])
#                                       registers the GoogleTest cases of TARGET on every
#                                       desktop whose suites name <suite>
#   rect_discover_tests(...)            registers them once (see below)
# Where each test keeps the evidence of a failure (see harness/live_program/evidence.h).
set(RECT_TEST_OUTPUT ${PROJECT_BINARY_DIR}/test-output)

set(RECT_DESKTOPS ${desktop_tableS})
foreach(desktop IN LISTS RECT_DESKTOPS)
    foreach(key IN ITEMS suites labels environment fixture timeout)
        string(TOUPPER ${key} variable)
        string(CONFIGURE "${desktop_table_${desktop}_${key}}" value)
        separate_arguments(value UNIX_COMMAND "${value}")
        set(RECT_DESKTOP_${desktop}_${variable} "${value}")
    endforeach()
    separate_arguments(architectures UNIX_COMMAND "${desktop_table_${desktop}_architectures}")
    if(architectures AND NOT RECT_ARCHITECTURE IN_LIST architectures)
        set(RECT_DESKTOP_${desktop}_UNAVAILABLE "${desktop_table_${desktop}_lacks.architecture}")
        if(NOT RECT_DESKTOP_${desktop}_UNAVAILABLE)
            message(FATAL_ERROR "${RECT_DESKTOP_TABLE}: [${desktop}] has no lacks.architecture")
        endif()
    endif()
endforeach()
unset(desktop)
unset(architectures)

# Registers the GoogleTest cases of TARGET, each named PREFIX then its own name, with the
# properties given and the environment where it keeps the evidence of a failure. With ctest's
# lanes side by side (--parallel), tests run beside each other unless they share something:
# LOCK names what they share (RESOURCE_LOCK), a system's root or the wine prefix, so that
# they run one at a time.
# FIXTURE is a fixture they require. COST starts long ones before the rest (ctest's COST); the
# tests that TARGET's property RECT_LONGEST_TESTS names (Suite.Name) then go before the others.
#   rect_discover_tests(TARGET PREFIX <prefix> LABELS <label>... [LOCK <shared>]
#                       [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>]
#                       [FIXTURE <fixture>] [COST <weight>])
function(rect_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX;TIMEOUT;FIXTURE;LOCK;COST"
        "LABELS;ENVIRONMENT")
    string(MAKE_C_IDENTIFIER "${target}_${arg_PREFIX}" list_name)
    # A target of another folder cannot be listed after its build from here: its tests are
    # listed when ctest runs.
    get_target_property(target_folder ${target} SOURCE_DIR)
    set(mode POST_BUILD)
    if(NOT target_folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        set(mode PRE_TEST)
    endif()
    gtest_discover_tests(${target} TEST_PREFIX ${arg_PREFIX} TEST_LIST ${list_name}
        DISCOVERY_MODE ${mode})

    # gtest_discover_tests flattens lists in the properties it is given, so they are set once
    # ctest knows the tests.
    set(environment RECT_TEST_PREFIX=${arg_PREFIX} RECT_TEST_OUTPUT=${RECT_TEST_OUTPUT}
        ${arg_ENVIRONMENT})
    set(properties "LABELS \"${arg_LABELS}\" ENVIRONMENT \"${environment}\"")
    if(arg_LOCK)
        string(APPEND properties " RESOURCE_LOCK ${arg_LOCK}")
    endif()
    if(arg_TIMEOUT)
        string(APPEND properties " TIMEOUT ${arg_TIMEOUT}")
    endif()
    if(arg_COST)
        string(APPEND properties " COST ${arg_COST}")
    endif()
    if(arg_FIXTURE)
        string(APPEND properties " FIXTURES_REQUIRED ${arg_FIXTURE}")
    endif()
    set(longest "")
    get_target_property(longest_tests ${target} RECT_LONGEST_TESTS)
    if(arg_COST AND longest_tests)
        math(EXPR longest_cost "${arg_COST} + 500")
        foreach(name IN LISTS longest_tests)
            string(REPLACE "." "[.]" name "${name}")
            string(APPEND longest "
    foreach(test IN LISTS ${list_name})
        if(test MATCHES \"[.]${name}$\")
            set_tests_properties(\${test} PROPERTIES COST ${longest_cost})
        endif()
    endforeach()")
        endforeach()
    endif()
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${list_name}_properties.cmake)
    file(WRITE ${include_file} "if(${list_name})
    set_tests_properties(\${${list_name}} PROPERTIES ${properties})${longest}
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

function(rect_add_desktop_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SUITE;TIMEOUT" "")
    foreach(desktop IN LISTS RECT_DESKTOPS)
        if(NOT arg_SUITE IN_LIST RECT_DESKTOP_${desktop}_SUITES)
            continue()
        endif()
        # The end-to-end suite is named after the desktop alone (openbox.MouseTest.*), the
        # others after their suite first (storm.bare.StormTest.*).
        if(arg_SUITE STREQUAL "e2e")
            set(prefix "${desktop}.")
            set(labels ${RECT_DESKTOP_${desktop}_LABELS})
        else()
            set(prefix "${arg_SUITE}.${desktop}.")
            set(labels ${arg_SUITE})
        endif()
        set(timeout ${arg_TIMEOUT})
        if(RECT_DESKTOP_${desktop}_TIMEOUT AND
           (NOT timeout OR RECT_DESKTOP_${desktop}_TIMEOUT GREATER timeout))
            set(timeout ${RECT_DESKTOP_${desktop}_TIMEOUT})
        endif()
        set(options "")
        if(timeout)
            list(APPEND options TIMEOUT ${timeout})
        endif()
        # What a desktop's fixture sets up (the wine prefix) its tests share: one at a time.
        if(RECT_DESKTOP_${desktop}_FIXTURE)
            list(APPEND options FIXTURE ${RECT_DESKTOP_${desktop}_FIXTURE}
                LOCK ${RECT_DESKTOP_${desktop}_FIXTURE})
        endif()
        rect_discover_tests(${target} PREFIX ${prefix} LABELS ${labels} ${options}
            ENVIRONMENT RECT_DESKTOP=${desktop} ${RECT_DESKTOP_${desktop}_ENVIRONMENT})
    endforeach()
endfunction()
