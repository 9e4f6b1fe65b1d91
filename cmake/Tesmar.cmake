# One static library per folder:
#   tesmar_library(<folder> [deps...] [PUBLIC deps...] [PRIVATE deps...])
# Deps without a keyword are PUBLIC. A dependency is PUBLIC only when a header of the
# folder needs it; the rest stay PRIVATE. Sources are every .cpp/.h of the folder (and
# its resources .qrc), so adding a unit never means editing a list.
function(tesmar_library folder)
    cmake_parse_arguments(_l "" "" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    set(_target tesmar_${folder})
    add_library(${_target} STATIC ${_sources})
    set_target_properties(${_target} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_include_directories(${_target} PUBLIC ${PROJECT_SOURCE_DIR})
    set(_public ${_l_UNPARSED_ARGUMENTS} ${_l_PUBLIC})
    if(_public)
        target_link_libraries(${_target} PUBLIC ${_public})
    endif()
    if(_l_PRIVATE)
        target_link_libraries(${_target} PRIVATE ${_l_PRIVATE})
    endif()
endfunction()

# One test program per tests/<folder>: tesmar_test(<folder> [deps...])
# Every case runs headless (the test main also sets offscreen when unset).
function(tesmar_test folder)
    file(GLOB _sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    # A folder with no test sources yet has no program (the glob above is still watched).
    if(NOT _sources)
        return()
    endif()
    set(_target tests_${folder})
    add_executable(${_target} ${_sources})
    set_target_properties(${_target} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${_target} PRIVATE tesmar_test_support ${ARGN})
    gtest_discover_tests(${_target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()

# One Google Benchmark program per topic: tesmar_bench(<topic> <sources...> LIBS <deps...>)
function(tesmar_bench topic)
    cmake_parse_arguments(_b "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${topic} ${_b_SOURCES})
    set_target_properties(bench_${topic} PROPERTIES AUTOMOC ON)
    target_link_libraries(bench_${topic} PRIVATE benchmark::benchmark ${_b_LIBS})
endfunction()
