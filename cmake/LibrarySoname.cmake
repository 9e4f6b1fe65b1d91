# The soname of a shared library that pkg-config found, read from the library file itself:
# a library loaded at its first use (dlopen) is then asked for under the very name the
# linker would have recorded, and a library whose soname cannot be read fails the
# configure step instead of the program at the user's.
#   tesmar_pkg_soname(<variable> <pkg-config prefix> <library name>)
function(tesmar_pkg_soname variable prefix name)
    set(_file "")
    foreach(_library IN LISTS ${prefix}_LINK_LIBRARIES)
        if(_library MATCHES "/lib${name}\\.so$")
            set(_file ${_library})
        endif()
    endforeach()
    if(NOT _file)
        message(FATAL_ERROR "lib${name}.so not among the libraries pkg-config names: ${${prefix}_LINK_LIBRARIES}")
    endif()
    find_program(TESMAR_OBJDUMP NAMES objdump llvm-objdump REQUIRED)
    execute_process(COMMAND ${TESMAR_OBJDUMP} -p ${_file} OUTPUT_VARIABLE _headers RESULT_VARIABLE _result
        ERROR_QUIET)
    if(NOT _result EQUAL 0 OR NOT _headers MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
        message(FATAL_ERROR "The soname of ${_file} cannot be read")
    endif()
    set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
