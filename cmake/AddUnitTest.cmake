# Every test has a cap on its time. The plain build's slowest binary takes seconds; under the
# sanitizers the slowest (copy_test, which kills a copy at each of its steps) takes 40 s alone and
# more than a minute on a busy machine, so the sanitizer build gets a cap of its own.
if(WITH_ASAN)
    set(AVILOG_TEST_TIMEOUT 400 CACHE STRING "Seconds a test may run before ctest stops it")
else()
    set(AVILOG_TEST_TIMEOUT 90 CACHE STRING "Seconds a test may run before ctest stops it")
endif()

# add_unit_test(<program> SOURCES <test files...> LIBS <libraries...>)
# Builds one GoogleTest program of the test files (one per tests/ folder: linking a program per file
# took a large part of a cold build) and registers each file with ctest under its own name,
# engine/dates_test.cpp as dates_test. ctest starts the program once per file with
# --tests-of=<file>, which runs that file's tests alone: `ctest -R dates` still picks one file, each
# file has its own time cap and a process of its own, and ctest -j2 shares the files out. The locale
# is fixed and widget tests run on the offscreen platform, so results do not depend on the machine.
function(add_unit_test program)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${program} ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS} avilog_testsupport GTest::gtest)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        add_test(NAME ${name} COMMAND ${program} --tests-of=${source})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;AVILOG_TEST_SPECIES=${CMAKE_SOURCE_DIR}/.deps/species/package/data/Vertebrata/Aves"
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            # A test that hangs is stopped after AVILOG_TEST_TIMEOUT seconds, not ten minutes.
            TIMEOUT ${AVILOG_TEST_TIMEOUT})
    endforeach()
endfunction()
