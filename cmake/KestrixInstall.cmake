# Installs the engine as a CMake package: the static library, its public headers under
# include/kestrix (keeping core/, world/, graphics/ ... so that includes read
# <kestrix/core/GameManager.h> or "core/GameManager.h"), and KestrixConfig.cmake with its
# version file, so that a game does find_package(Kestrix) and links Kestrix::kestrix.
# Headers in a directory named internal (engine/<subsystem>/internal/) and the front ends
# (engine/backends/) are the engine's own and are never installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrix)

install(TARGETS kestrix EXPORT KestrixTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION include/kestrix)
# The internal headers stay out, among them every one that bridges to SFML: a game never
# sees SFML.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/engine/
  DESTINATION include/kestrix
  FILES_MATCHING PATTERN "*.h"
  PATTERN "internal" EXCLUDE
  PATTERN "backends" EXCLUDE)
install(EXPORT KestrixTargets
  NAMESPACE Kestrix::
  DESTINATION ${KX_INSTALL_CMAKEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KestrixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/KestrixConfig.cmake
  INSTALL_DESTINATION ${KX_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/KestrixConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake
  DESTINATION ${KX_INSTALL_CMAKEDIR})
