# The template reader's fuzz target (tests/reports/fuzz), see cmake/Fuzz.cmake.
include(${PROJECT_SOURCE_DIR}/cmake/Fuzz.cmake)
tesmar_fuzz_test(reports_template_reader_fuzz template_reader_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds)
