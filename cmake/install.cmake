# `cmake --install`: the library, its public headers, a CMake package and a pkg-config file.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

install(TARGETS kelvane EXPORT kelvane INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# What only the library's own sources include. scripts/check-install fails if a public header needs one of these.
set(internal
    "platform/(driver|link)"
    "platform/(file_descriptor|host|immortal|scheduler|thread)\\.h"
    "interface/service_slot\\.h"
    "protocol/(aecp_codec|status_error)\\.h"
    "model/core/descriptor_index\\.h"
    "model/formats/(video_tables|word_forms)\\.h"
    "model/controls/(control_fields|value_fields)\\.h"
    "model/makers/twin_support\\.h"
    "controller/(command_group|command_window|pair_request)\\.h"
    "virtual/(acmp_responder|aem_handling|backlog|controller_registrations|entity_services|entity_state)\\.h"
    "virtual/(publication|stream_registry|validator/rule)\\.h")
list(JOIN internal "|" internal)
install(DIRECTORY kelvane TYPE INCLUDE FILES_MATCHING PATTERN *.h REGEX "/kelvane/(${internal})$" EXCLUDE)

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
