# SPDX-License-Identifier: MIT
# The compiler and linker flags Debian builds its packages with, as dpkg-buildflags gives them:
# format checks, fortified functions, the stack protector, a read-only relocation table bound at
# start (relro, bind-now) and a position-independent executable. dpkg-buildflags also maps the
# source folder to "." in file names, so the program and its debug symbols do not depend on where
# they were built. Every build but the sanitizer one uses them, so that the tests test the program
# the package holds.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags not found: building without Debian's hardening flags")
    return()
endif()

function(brikka_debian_flag variable flag)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${DPKG_BUILDFLAGS} --get ${flag}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()

brikka_debian_flag(cxxflags CXXFLAGS)
brikka_debian_flag(cppflags CPPFLAGS)
brikka_debian_flag(ldflags LDFLAGS)
separate_arguments(cxxflags UNIX_COMMAND "${cxxflags} ${cppflags}")
separate_arguments(ldflags UNIX_COMMAND "${ldflags}")
add_compile_options(${cxxflags})
add_link_options(${ldflags})
