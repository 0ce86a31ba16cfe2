# SPDX-License-Identifier: MIT
# Read by cpack before it packs: every date in the packages is the date of the sources, so two
# builds of the same sources give the same bytes. That is SOURCE_DATE_EPOCH when the builder sets
# it; else the date of the last commit; else, in sources without git (a release tarball), the
# date of the newest entry in the changelog.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(source "@PROJECT_SOURCE_DIR@")
    set(epoch "")
    if(EXISTS "${source}/.git")
        execute_process(COMMAND git -C "${source}" log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(epoch "")
        endif()
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        # The trailer of the newest entry: " -- Name <address>  Sat, 12 Dec 2026 18:00:00 +0000".
        file(STRINGS "${source}/packaging/changelog.in" trailer REGEX "^ -- .*>  .+$" LIMIT_COUNT 1)
        string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
        execute_process(COMMAND date -u -d "${date}" +%s
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status)
        if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
            message(FATAL_ERROR "no date for the package: the changelog's trailer reads '${trailer}'")
        endif()
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
