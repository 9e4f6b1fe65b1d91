# A unity build compiles a folder's units a few at a time as one, so the Qt and standard
# headers are parsed once per batch instead of once per unit (TESMAR_UNITY=OFF builds
# unit by unit, as a check that each one includes what it uses).
option(TESMAR_UNITY "Compile the units of each library and test program in batches" ON)
# Each batch parses the Qt headers and writes their debug information once: a batch of 16
# took about a third less CPU than two batches of 8 (on 2 cores the build is CPU-bound).
set(TESMAR_UNITY_BATCH 16 CACHE STRING "Units compiled as one in a unity build")
include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

# The test programs' own units (and their support library) in a RelWithDebInfo build:
# line tables only, which is what a failing case's backtrace and a debugger's stepping
# need, and a lighter optimisation. The libraries they test keep -O2 and full debug
# information, as shipped; benchmarks take the line tables only, never the -O level.
set(TESMAR_TEST_DEBUG -g1 CACHE STRING "Debug information of test and benchmark units (RelWithDebInfo)")
set(TESMAR_TEST_OPTIMIZE -O1 CACHE STRING "Optimisation of the test programs' own units (RelWithDebInfo)")
function(tesmar_test_code target)
    target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${TESMAR_TEST_DEBUG};${TESMAR_TEST_OPTIMIZE}>")
endfunction()
# The batches are written here rather than by CMake's own unity build, whose files name each
# unit by its absolute path: these name it from the source root (found on the include path,
# which ccache's base_dir makes relative), so a clone at another path hits the cache too.
function(tesmar_unity target)
    if(TESMAR_UNITY)
        # At the end of the folder's list file, once its per-unit properties are set.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL tesmar_write_batches ${target})")
    endif()
endfunction()

# A unit with compile settings of its own keeps them by compiling alone, as in CMake's
# unity build.
function(tesmar_write_batches target)
    get_target_property(_sources ${target} SOURCES)
    set(_units)
    foreach(_source IN LISTS _sources)
        if(NOT _source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(_name ${_source} NAME)
        if(_name IN_LIST TESMAR_UNITY_ALONE_${target})
            continue()
        endif()
        get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        get_source_file_property(_defines ${_path} COMPILE_DEFINITIONS)
        get_source_file_property(_options ${_path} COMPILE_OPTIONS)
        if(_defines OR _options)
            continue()
        endif()
        list(APPEND _units ${_path})
    endforeach()
    set(_batch 0)
    set(_count 0)
    set(_text "")
    list(LENGTH _units _left)
    foreach(_path IN LISTS _units)
        file(RELATIVE_PATH _relative ${PROJECT_SOURCE_DIR} ${_path})
        string(APPEND _text "#include \"${_relative}\"\n")
        set_source_files_properties(${_path} PROPERTIES HEADER_FILE_ONLY ON)
        math(EXPR _count "${_count} + 1")
        math(EXPR _left "${_left} - 1")
        if(_count EQUAL TESMAR_UNITY_BATCH OR _left EQUAL 0)
            set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${_batch}.cpp)
            file(GENERATE OUTPUT ${_file} CONTENT "/* generated: units compiled as one */\n${_text}")
            target_sources(${target} PRIVATE ${_file})
            set_source_files_properties(${_file} PROPERTIES GENERATED ON SKIP_AUTOGEN ON)
            math(EXPR _batch "${_batch} + 1")
            set(_count 0)
            set(_text "")
        endif()
    endforeach()
    # GCC takes a unit's anonymous-namespace fixture, seen from the batch, for one
    # declared in a header; within a batch that is what it is meant to be.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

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
    tesmar_unity(${_target})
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
    tesmar_unity(${_target})
    tesmar_test_code(${_target})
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
    target_compile_options(bench_${topic} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${TESMAR_TEST_DEBUG}>")
    target_link_libraries(bench_${topic} PRIVATE benchmark::benchmark ${_b_LIBS})
endfunction()

# The sanitized build (TESMAR_SANITIZE): one generated unit with the sanitizers' default
# options, added to every executable of the folder and those below it.
function(tesmar_sanitizer_defaults folder suppressions)
    set(_unit ${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in ${_unit} @ONLY)
    get_property(_targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target IN LISTS _targets)
        get_target_property(_type ${_target} TYPE)
        if(_type STREQUAL "EXECUTABLE")
            target_sources(${_target} PRIVATE ${_unit})
        endif()
    endforeach()
    get_property(_folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(_sub IN LISTS _folders)
        tesmar_sanitizer_defaults(${_sub} ${suppressions})
    endforeach()
endfunction()
