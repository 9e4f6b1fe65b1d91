# libFuzzer targets: libFuzzer needs clang, so each target is a small project of its own
# built with clang++ when that compiler can link -fsanitize=fuzzer, and run as one ctest
# for a short, bounded time over its seeds.
#   tesmar_fuzz(<target> <test name> <project folder> <seeds folder>)
find_program(TESMAR_CLANGXX NAMES clang++ clang++-14)
if(TESMAR_CLANGXX AND NOT DEFINED TESMAR_FUZZ_USABLE)
    set(_probe ${PROJECT_BINARY_DIR}/fuzz_probe.cpp)
    file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\n"
        "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
    execute_process(
        COMMAND ${TESMAR_CLANGXX} -fsanitize=fuzzer,address,undefined ${_probe} -o ${PROJECT_BINARY_DIR}/fuzz_probe
        RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
    if(_probe_result EQUAL 0)
        set(TESMAR_FUZZ_USABLE ON CACHE INTERNAL "clang++ links -fsanitize=fuzzer")
    else()
        set(TESMAR_FUZZ_USABLE OFF CACHE INTERNAL "clang++ links -fsanitize=fuzzer")
    endif()
endif()

include(ExternalProject)

function(tesmar_fuzz target test_name project_dir seeds_dir)
    if(NOT TESMAR_CLANGXX)
        message(STATUS "${target} skipped: no clang++")
        return()
    endif()
    if(NOT TESMAR_FUZZ_USABLE)
        message(STATUS "${target} skipped: ${TESMAR_CLANGXX} cannot link -fsanitize=fuzzer")
        return()
    endif()
    set(_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(_fuzz_args -DCMAKE_CXX_COMPILER=${TESMAR_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DTESMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR})
    if(CCACHE_PROGRAM)
        list(APPEND _fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
    endif()
    ExternalProject_Add(${target}
        SOURCE_DIR ${project_dir}
        BINARY_DIR ${_fuzz_dir}
        CMAKE_ARGS ${_fuzz_args}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${_fuzz_dir}/${target})
    # New inputs go to the corpus in the build tree; the seeds beside the source stay as they are.
    file(MAKE_DIRECTORY ${_fuzz_dir}/corpus)
    add_test(NAME ${test_name}
        COMMAND ${_fuzz_dir}/${target} -max_total_time=20 -timeout=10 -rss_limit_mb=2048
                -print_final_stats=1 ${_fuzz_dir}/corpus ${seeds_dir})
endfunction()

# The same target's entry point built with the main compiler around a small replay main
# (tests/support/replay), run over its seeds as one ctest: an input that once failed fails
# every build, with clang or without.
#   tesmar_fuzz_replay(<target> <test name> <seeds folder> SOURCES <files> LIBRARIES <targets>)
function(tesmar_fuzz_replay target test_name seeds_dir)
    cmake_parse_arguments(PARSE_ARGV 3 _replay "" "" "SOURCES;LIBRARIES")
    add_executable(${target}_replay ${PROJECT_SOURCE_DIR}/tests/support/replay/FuzzReplay.cpp ${_replay_SOURCES})
    target_include_directories(${target}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    tesmar_test_code(${target}_replay)
    target_link_libraries(${target}_replay PRIVATE ${_replay_LIBRARIES})
    add_test(NAME ${test_name} COMMAND ${target}_replay ${seeds_dir})
endfunction()
