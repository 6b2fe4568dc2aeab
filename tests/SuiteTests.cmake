# Run by ctest as it starts, from the include file each test program writes
# (tarvine_suite_tests in tests/CMakeLists.txt): adds one ctest test per gtest
# suite of `program`, running that suite's tests in one process. A test process
# spends much of its time starting (a GUI one the toolkit, seconds under the
# sanitizers; any one the sanitizers' own start and leak check), so one process a
# suite instead of one a test shortens the run by minutes; the tests of a suite
# keep their own HOME and configuration (gui/support/GuiTestKit) and a failure or
# a hang still names its test in the output ("[ RUN ]" without an end line).
# In: program, workdir, labels, environment, display (true: each test takes one
# X display of ctest's resource spec, .ci/gui-displays).
if(NOT EXISTS "${program}")
    add_test(NOT_BUILT:${program} NOT_BUILT:${program})
    return()
endif()
execute_process(COMMAND "${program}" --gtest_list_tests WORKING_DIRECTORY "${workdir}" TIMEOUT 60
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # A suite line: "Suite." or "Instance/Suite.  # TypeParam = ..."; its tests
    # follow, indented.
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "(^|/)DISABLED_")
            continue()
        endif()
        add_test("${suite}" "${program}" "--gtest_filter=${suite}.*")
        set_tests_properties("${suite}" PROPERTIES LABELS "${labels}" TIMEOUT 900 WORKING_DIRECTORY "${workdir}")
        if(NOT environment STREQUAL "")
            set_tests_properties("${suite}" PROPERTIES ENVIRONMENT "${environment}")
        endif()
        # A GUI suite runs on a desktop (a display with a window manager); one
        # named *OnBareDisplay, about windows without any, on the bare display.
        if(display AND suite MATCHES "OnBareDisplay$")
            set_tests_properties("${suite}" PROPERTIES RESOURCE_GROUPS bare:1)
        elseif(display)
            set_tests_properties("${suite}" PROPERTIES RESOURCE_GROUPS display:1)
        endif()
    endif()
endforeach()
