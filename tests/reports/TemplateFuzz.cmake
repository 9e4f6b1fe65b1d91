# The template reader's fuzz target (tests/reports/fuzz), run as one ctest.
include(${PROJECT_SOURCE_DIR}/cmake/TesmarFuzz.cmake)
tesmar_fuzz(template_reader_fuzz reports_template_reader_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds)
tesmar_fuzz_replay(template_reader_fuzz reports_template_reader_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/TemplateReaderFuzz.cpp LIBRARIES tesmar_reports)
