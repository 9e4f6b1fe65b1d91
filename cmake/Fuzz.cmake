# libFuzzer targets need clang, so each is a small project of its own (a folder with its
# CMakeLists.txt) built with clang++ when that compiler can link -fsanitize=fuzzer, and run as
# one ctest for a short, bounded time. New inputs go to a corpus in the build tree; the seeds
# beside the source stay as they are.
#   tesmar_fuzz_test(<test name> <executable> <project folder> <seeds folder> [SECONDS n])
include(ExternalProject)

function(tesmar_fuzz_test test executable project_dir seeds_dir)
    cmake_parse_arguments(_f "" "SECONDS" "" ${ARGN})
    if(NOT _f_SECONDS)
        set(_f_SECONDS 20)
    endif()
    find_program(TESMAR_CLANGXX NAMES clang++ clang++-14)
    if(NOT TESMAR_CLANGXX)
        message(STATUS "${test} skipped: no clang++")
        return()
    endif()
    if(NOT DEFINED TESMAR_CLANG_FUZZER_WORKS)
        set(_probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
        file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\n"
            "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
        execute_process(
            COMMAND ${TESMAR_CLANGXX} -fsanitize=fuzzer,address,undefined ${_probe} -o ${CMAKE_BINARY_DIR}/fuzz_probe
            RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
        if(_probe_result EQUAL 0)
            set(TESMAR_CLANG_FUZZER_WORKS ON CACHE INTERNAL "clang++ links -fsanitize=fuzzer")
        else()
            set(TESMAR_CLANG_FUZZER_WORKS OFF CACHE INTERNAL "clang++ links -fsanitize=fuzzer")
        endif()
    endif()
    if(NOT TESMAR_CLANG_FUZZER_WORKS)
        message(STATUS "${test} skipped: ${TESMAR_CLANGXX} cannot link -fsanitize=fuzzer")
        return()
    endif()

    set(_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/${executable})
    set(_fuzz_args -DCMAKE_CXX_COMPILER=${TESMAR_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DTESMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR})
    if(CCACHE_PROGRAM)
        list(APPEND _fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
    endif()
    ExternalProject_Add(${executable}
        SOURCE_DIR ${project_dir}
        BINARY_DIR ${_fuzz_dir}
        CMAKE_ARGS ${_fuzz_args}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${_fuzz_dir}/${executable})
    file(MAKE_DIRECTORY ${_fuzz_dir}/corpus)
    add_test(NAME ${test}
        COMMAND ${_fuzz_dir}/${executable} -max_total_time=${_f_SECONDS} -timeout=10 -rss_limit_mb=2048
                -print_final_stats=1 ${_fuzz_dir}/corpus ${seeds_dir})
endfunction()
