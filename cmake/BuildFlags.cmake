# Hardening as Debian builds its packages (dpkg-buildflags), and builds that do not depend on
# the folder they were made in.

# Debian's hardening flags; optimisation and debug information stay the build type's. Fortify
# needs an optimised build, and is left out of the others (the sanitizer build among them).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" zndr_build_type)
    set(zndr_hardening "hardening=+all")
    if(NOT zndr_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
        string(APPEND zndr_hardening ",-fortify")
    endif()
    foreach(flags CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env
                    "DEB_BUILD_MAINT_OPTIONS=${zndr_hardening} reproducible=-fixfilepath,-fixdebugpath"
                    "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
                    ${DPKG_BUILDFLAGS} --get ${flags}
            OUTPUT_VARIABLE zndr_${flags} OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "dpkg-buildflags --get ${flags} failed")
        endif()
        separate_arguments(zndr_${flags} UNIX_COMMAND "${zndr_${flags}}")
    endforeach()
    list(JOIN zndr_CPPFLAGS " " shown)
    foreach(flags CXXFLAGS LDFLAGS)
        list(JOIN zndr_${flags} " " more)
        string(APPEND shown " ${more}")
    endforeach()
    message(STATUS "Hardening: ${shown}")
    # The C parts are few and small; they get the same flags.
    add_compile_options(${zndr_CPPFLAGS} ${zndr_CXXFLAGS})
    add_link_options(${zndr_LDFLAGS})
else()
    message(STATUS "No dpkg-buildflags: building without Debian's hardening flags")
endif()

# Source and build folders are mapped out of file names in debug information and __FILE__,
# so two trees in different places, built in folders of any name, make the same files. The last
# matching map wins, so the build folder's applies inside the source folder too.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=./build")
