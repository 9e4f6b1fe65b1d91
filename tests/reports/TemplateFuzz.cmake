# The template reader's fuzz target: libFuzzer needs clang, so it is a small project of its
# own (tests/reports/fuzz) built with clang++ when that compiler can link -fsanitize=fuzzer,
# and run as one ctest for a short, bounded time.
find_program(TESMAR_CLANGXX NAMES clang++ clang++-14)
if(NOT TESMAR_CLANGXX)
    message(STATUS "template fuzz target skipped: no clang++")
    return()
endif()
set(_probe ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe.cpp)
file(WRITE ${_probe} "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
execute_process(
    COMMAND ${TESMAR_CLANGXX} -fsanitize=fuzzer,address,undefined ${_probe} -o ${CMAKE_CURRENT_BINARY_DIR}/fuzz_probe
    RESULT_VARIABLE _probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT _probe_result EQUAL 0)
    message(STATUS "template fuzz target skipped: ${TESMAR_CLANGXX} cannot link -fsanitize=fuzzer")
    return()
endif()

include(ExternalProject)
set(_fuzz_dir ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
set(_fuzz_args -DCMAKE_CXX_COMPILER=${TESMAR_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DTESMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR})
if(CCACHE_PROGRAM)
    list(APPEND _fuzz_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM})
endif()
ExternalProject_Add(template_reader_fuzz
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
    BINARY_DIR ${_fuzz_dir}
    CMAKE_ARGS ${_fuzz_args}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_fuzz_dir}/template_reader_fuzz)

# New inputs go to the corpus in the build tree; the seeds beside the source stay as they are.
file(MAKE_DIRECTORY ${_fuzz_dir}/corpus)
add_test(NAME reports_template_reader_fuzz
    COMMAND ${_fuzz_dir}/template_reader_fuzz -max_total_time=20 -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 ${_fuzz_dir}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds)
