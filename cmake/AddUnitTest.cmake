# add_unit_test(<name> SOURCES <files...> LIBS <libraries...>)
# Builds one GoogleTest binary and registers it with ctest. The locale is fixed and widget tests
# run on the offscreen platform, so results do not depend on the machine.
function(add_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} avilog_testsupport GTest::gtest)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "LANG=en_US.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;AVILOG_TEST_SPECIES=${CMAKE_SOURCE_DIR}/.deps/species/package/data/Vertebrata/Aves"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        # The slowest binary takes seconds; a test that hangs is stopped after a minute, not ten.
        TIMEOUT 60)
endfunction()
