# Run by ctest as it starts, from the include file each GUI test program writes
# (tests/gui/CMakeLists.txt): adds one ctest test per gtest suite of `program`,
# running that suite's tests in one process. A GUI test process spends most of
# its time starting the toolkit (seconds under the sanitizers), so one process a
# suite instead of one a test shortens the run by minutes; the tests of a suite
# keep their own HOME and configuration (support/GuiTestKit) and a failure or a
# hang still names its test in the output ("[ RUN ]" without an end line).
# In: program, workdir, environment.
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
        set_tests_properties("${suite}" PROPERTIES LABELS gui TIMEOUT 900 RESOURCE_GROUPS display:1
            WORKING_DIRECTORY "${workdir}" ENVIRONMENT "${environment}")
    endif()
endforeach()
