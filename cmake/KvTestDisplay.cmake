# The whole test run shares one X display (xvfb-run -a ctest -j N). A test that opens a window
# there can take the keyboard focus from another test's window or cover it, and a test that
# depends on the focus or on what the server shows would then fail. Those tests hold one
# ctest resource lock, so they run one at a time while every other test runs beside them.
include_guard (GLOBAL)
include (GoogleTest)

set (KVNB_DISPLAY_LOCK kvnb_display)

# Holds the display for tests added with add_test.
function (kvnb_hold_display)
    set_tests_properties (${ARGN} PROPERTIES RESOURCE_LOCK ${KVNB_DISPLAY_LOCK})
endfunction()

# kvnb_discover_tests_holding_display (target DISCOVERY_TIMEOUT seconds WINDOW_TESTS gtest-filter)
#
# gtest_discover_tests for a program whose tests named by the filter (patterns joined by ':')
# open a window: those hold the display, the rest are discovered as usual.
function (kvnb_discover_tests_holding_display target)
    cmake_parse_arguments (arg "" "DISCOVERY_TIMEOUT;WINDOW_TESTS" "" ${ARGN})

    gtest_discover_tests (${target} DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT} TEST_FILTER "-${arg_WINDOW_TESTS}")
    gtest_discover_tests (${target} DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT} TEST_FILTER "${arg_WINDOW_TESTS}"
                          PROPERTIES RESOURCE_LOCK ${KVNB_DISPLAY_LOCK})
endfunction()
