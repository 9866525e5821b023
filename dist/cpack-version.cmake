# Read by cpack before each generator (CPACK_PROJECT_CONFIG_FILE). A Debian package made from a git checkout
# whose commit is not the release's tag (v<version>) is a development package: its version carries the
# commit, <version>+git<commit time, UTC>.<short hash>, so that one rebuilt from a later commit sorts above
# the one installed and apt-get install ./<file>.deb replaces it. A release, or a tree without git, keeps
# the plain version; the archive's name keeps it always.
if(CPACK_GENERATOR STREQUAL "DEB")
    execute_process(COMMAND git -C "${CPACK_KAZPI_SOURCE_DIR}" describe --exact-match --tags
                            --match "v${CPACK_PACKAGE_VERSION}" HEAD
                    RESULT_VARIABLE kazpi_untagged OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                            git -C "${CPACK_KAZPI_SOURCE_DIR}" log -1 --format=%cd.%h
                            --date=format-local:%Y%m%d%H%M%S HEAD
                    RESULT_VARIABLE kazpi_nogit OUTPUT_VARIABLE kazpi_commit
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(kazpi_untagged AND NOT kazpi_nogit AND kazpi_commit MATCHES "^[0-9]+\\.[0-9a-f]+$")
        set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}+git${kazpi_commit}")
    endif()
endif()
