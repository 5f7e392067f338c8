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
function(zarvek_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    zarvek_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Adds a Google Benchmark executable; `make bench` runs every zarvek_bench_* program.
function(zarvek_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(zarvek_bench_${name} ${ARG_SOURCES})
    target_link_libraries(zarvek_bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
    zarvek_warnings(zarvek_bench_${name})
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
