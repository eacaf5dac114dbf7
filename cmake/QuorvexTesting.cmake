# Tests play no sound: the desktop's sound library is given a driver that does not exist, so no
# audio thread is still ending when the leak checker stops the world at exit (its tracer crashes).
set(QUORVEX_TEST_SILENCE "CANBERRA_DRIVER=none")

# What every test and replay runs with: the sanitizers stop at their first report; ThreadSanitizer
# leaves out the libraries not built for it (tests/tsan.supp names only those).
set(QUORVEX_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")

# quorvex_add_test(<name> LABEL <label> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program, registered with CTest under its folder's label.
function(quorvex_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    if(QUORVEX_SANITIZE STREQUAL "address")
        # A crash of the leak checker's own tracer at exit runs the program once more (see the script).
        add_test(NAME ${name}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/support/rerun-after-leak-checker-crash.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${QUORVEX_SANITIZER_ENVIRONMENT};${QUORVEX_TEST_SILENCE}")
endfunction()

# quorvex_add_fuzz(<name> SOURCES <files...> LIBS <targets...> CORPUS <dir>)
# With the fuzz preset: a libFuzzer program. Otherwise: a replay program that feeds every
# file of the checked-in corpus once, registered as an ordinary test.
function(quorvex_add_fuzz name)
    cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(QUORVEX_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        # scripts/fuzz.sh reads which corpus belongs to which target from here.
        set_property(GLOBAL APPEND PROPERTY QUORVEX_FUZZ_TARGETS "${name} ${ARG_CORPUS}")
    else()
        add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        add_test(NAME ${name}_replay COMMAND ${name} ${ARG_CORPUS})
        set_tests_properties(${name}_replay PROPERTIES LABELS "fuzz" TIMEOUT 300
            ENVIRONMENT "${QUORVEX_SANITIZER_ENVIRONMENT}")
    endif()
endfunction()
