# SPDX-License-Identifier: MIT
# Run by cpack once the packages are made. CPack writes the debug-symbol package as a .ddeb whose
# md5sums name the files by the build machine's paths, so that it differs wherever it is built
# and `dpkg --verify` cannot check it. It is made again here, in its place, with dpkg-deb: the same
# files, with their paths inside the package. (scripts/package.sh names it .deb, as Debian does.)
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT ddeb MATCHES "\\.ddeb$")
        continue()
    endif()
    get_filename_component(dir "${ddeb}" DIRECTORY)
    get_filename_component(name "${ddeb}" NAME_WLE)
    set(tree "${dir}/${name}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${ddeb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
        # Debug symbols are read, never run.
        file(CHMOD "${tree}/${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    # Its copyright and changelog are the game's, which it depends on in exactly this version.
    string(REGEX REPLACE "_.*" "" package "${name}")
    string(REGEX REPLACE "-dbgsym$" "" game "${package}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${game}" "${tree}/usr/share/doc/${package}" SYMBOLIC)

    file(REMOVE "${ddeb}")
    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${tree}" "${ddeb}"
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
