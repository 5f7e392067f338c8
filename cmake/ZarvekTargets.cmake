# The project's warning level, applied to every target of its own.
function(zarvek_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    # g++ 12 at -O2 and above reports impossible overlaps inside its own inlined std::string
    # concatenation (-Wrestrict false positives with sizes near 2^63); no code of ours is involved.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
    endif()
endfunction()

# Adds a GoogleTest executable from the given sources and registers its cases with CTest.
# THREADS marks a program whose tests run code on other threads (the network I/O thread, the
# completions of futures, the audio callback): its cases carry the label "threads", which the
# thread-sanitizer run (make test SANITIZE=thread) builds and runs.
function(zarvek_add_test name)
    cmake_parse_arguments(ARG "THREADS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    zarvek_warnings(${name})
    if(ARG_THREADS)
        set_property(GLOBAL APPEND PROPERTY ZARVEK_THREAD_TESTS ${name})
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS threads)
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    endif()
endfunction()

# Adds a Google Benchmark executable; `make bench` runs every zarvek_bench_* program. SMOKE
# gives the arguments of its smallest case (a filter, a tiny minimum time).
function(zarvek_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SMOKE" ${ARGN})
    add_executable(zarvek_bench_${name} ${ARG_SOURCES})
    target_link_libraries(zarvek_bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    zarvek_warnings(zarvek_bench_${name})
    zarvek_add_benchmark_smoke(zarvek_bench_${name} ${ARG_SMOKE})
endfunction()

# Registers one short run of a benchmark program (with these arguments) as a test, so that a
# benchmark that no longer builds, crashes or reports an error fails `make test`. Its figures
# mean nothing there: the benchmark runs once, in whatever build the tests use.
# ZARVEK_BENCH_SMOKE tells a benchmark with fixed iteration counts or spans to shrink them.
# In a sanitizer build the run still checks every access, but not the leaks at exit: a
# benchmark's process ends right after its figures, and what it (and the GL driver it
# loaded) leaves to the exit is no fault of the game's.
function(zarvek_add_benchmark_smoke target)
    if(NOT ZARVEK_BUILD_TESTS)
        return()
    endif()
    add_test(NAME smoke.${target} COMMAND ${target} ${ARGN})
    set_tests_properties(smoke.${target} PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ZARVEK_BENCH_SMOKE=1;ASAN_OPTIONS=detect_leaks=0"
        FAIL_REGULAR_EXPRESSION "ERROR OCCURRED;skipped \\(;FAILED"
        TIMEOUT 180 LABELS smoke)
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt, in name order, so a module's
# parts and a test tree's folders join the build by existing.
function(zarvek_add_present_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Adds a snapshot program (zarvek_snap_<name>): it renders screens offscreen and writes PNGs into
# the folder given as its first argument. `make snap` runs every one of them; tests never do.
function(zarvek_add_snap name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(zarvek_snap_${name} ${ARG_SOURCES})
    target_link_libraries(zarvek_snap_${name} PRIVATE ${ARG_LIBS})
    zarvek_warnings(zarvek_snap_${name})
endfunction()
