# `cmake --install`: the library, its public headers, a CMake package and a pkg-config file.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS kelvane EXPORT kelvane INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Every header is public but those under an `internal/` folder and the driver's, which only the library's own sources
# include. scripts/check-install fails if a public header needs one of them.
install(DIRECTORY kelvane TYPE INCLUDE FILES_MATCHING PATTERN *.h
        REGEX "/kelvane/(.+/)?internal$" EXCLUDE REGEX "/kelvane/platform/(driver|link)$" EXCLUDE)

set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/kelvane)
install(EXPORT kelvane NAMESPACE kelvane:: FILE kelvane-targets.cmake DESTINATION ${package_directory})
write_basic_package_version_file(kelvane-config-version.cmake COMPATIBILITY SameMinorVersion)
install(FILES cmake/kelvane-config.cmake ${PROJECT_BINARY_DIR}/kelvane-config-version.cmake
        DESTINATION ${package_directory})

# Paths relative to the file itself stay right under `--prefix` and when the tree is moved.
set(pkgconfig_directory ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pkgconfig_to_headers ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/kelvane.pc.in kelvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvane.pc DESTINATION ${pkgconfig_directory})
