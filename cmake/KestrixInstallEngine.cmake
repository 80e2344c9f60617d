# The part of the engine's installation that the desktop build (KestrixInstall.cmake) and
# the browser build (KestrixWebInstall.cmake) share: the layers' static libraries, their
# public headers under include/kestrix, the exported targets, and KestrixConfig.cmake (from
# KX_PACKAGE_CONFIG_IN, with the install paths KX_PACKAGE_CONFIG_PATH_VARS names) with its
# version file. The version file takes the package only for
# a build of its own kind: a browser package for an Emscripten build, a desktop package
# for the others, so that find_package(Kestrix) passes over the other kind.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kestrix)

set(KX_INSTALLED_TARGETS kestrix)
foreach(layer ${KX_LAYERS})
  list(APPEND KX_INSTALLED_TARGETS kestrix_${layer})
endforeach()
install(TARGETS ${KX_INSTALLED_TARGETS} EXPORT KestrixTargets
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
# The version header, written by engine/CMakeLists.txt into the build tree.
install(FILES ${KX_VERSION_HEADER_DIR}/core/Version.h DESTINATION include/kestrix/core)
install(EXPORT KestrixTargets
  NAMESPACE Kestrix::
  DESTINATION ${KX_INSTALL_CMAKEDIR})

set(path_vars "")
if(KX_PACKAGE_CONFIG_PATH_VARS)
  set(path_vars PATH_VARS ${KX_PACKAGE_CONFIG_PATH_VARS})
endif()
configure_package_config_file(${KX_PACKAGE_CONFIG_IN}
  ${PROJECT_BINARY_DIR}/cmake/KestrixConfig.cmake
  INSTALL_DESTINATION ${KX_INSTALL_CMAKEDIR} ${path_vars})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake.base
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
if(EMSCRIPTEN)
  set(KX_PACKAGE_KIND "browser")
else()
  set(KX_PACKAGE_KIND "desktop")
endif()
file(READ ${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake.base version_text)
file(WRITE ${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake.new "${version_text}
# The kind of build the package is for (${KX_PACKAGE_KIND}).
if(\"${KX_PACKAGE_KIND}\" STREQUAL \"browser\" AND NOT EMSCRIPTEN)
  set(PACKAGE_VERSION \"\${PACKAGE_VERSION} (the browser build: configure with emcmake)\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
elseif(\"${KX_PACKAGE_KIND}\" STREQUAL \"desktop\" AND EMSCRIPTEN)
  set(PACKAGE_VERSION \"\${PACKAGE_VERSION} (the desktop build, not the browser's)\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
")
configure_file(${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake.new
               ${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake COPYONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/KestrixConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/KestrixConfigVersion.cmake
  DESTINATION ${KX_INSTALL_CMAKEDIR})

