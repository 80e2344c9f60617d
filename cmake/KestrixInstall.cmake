# Installs the engine as a CMake package: the layers' static libraries (Kestrix::core,
# Kestrix::grid, ...) and Kestrix::kestrix that links them all, their public headers under
# include/kestrix (keeping core/, world/, graphics/ ... so that includes read
# <kestrix/core/GameManager.h> or "core/GameManager.h"), and KestrixConfig.cmake with its
# version file, so that a game does find_package(Kestrix) and links Kestrix::kestrix (or
# only the layers it needs, such as Kestrix::grid).
# Headers in a directory named internal (engine/<subsystem>/internal/) and the front ends
# (engine/backends/) are the engine's own and are never installed.
set(KX_PACKAGE_CONFIG_IN ${PROJECT_SOURCE_DIR}/cmake/KestrixConfig.cmake.in)
include(${CMAKE_CURRENT_LIST_DIR}/KestrixInstallEngine.cmake)

# The guides (share/doc/kestrix) and the duel example beside the other examples
# (share/kestrix/examples/duel), so that the installed package teaches and shows too.
file(GLOB KX_GUIDES ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${KX_GUIDES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrix)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/duel DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrix/examples)

# The manual pages (docs/man: skyraid in section 6, the tools in section 1), the change log
# and the copyright notice, as a Debian package carries them: the pages and the log
# compressed with gzip -9n (no name, no time stamp), under share/man and share/doc/kestrix.
if(NOT EMSCRIPTEN)
  find_program(KX_GZIP gzip REQUIRED)
  set(KX_PACKAGE_DOCS_DIR ${PROJECT_BINARY_DIR}/package-docs)
  set(KX_PACKAGE_DOCS "")
  foreach(source docs/man/skyraid.6 docs/man/kx-sprite.1 docs/man/kx-config.1 tools/debian/changelog)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${KX_PACKAGE_DOCS_DIR}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KX_PACKAGE_DOCS_DIR}
      COMMAND ${CMAKE_COMMAND} -DGZIP=${KX_GZIP} -DINPUT=${PROJECT_SOURCE_DIR}/${source}
              -DOUTPUT=${KX_PACKAGE_DOCS_DIR}/${name}.gz -P ${PROJECT_SOURCE_DIR}/cmake/GzipFile.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/GzipFile.cmake
      VERBATIM
      COMMENT "Compressing ${name}")
    list(APPEND KX_PACKAGE_DOCS ${KX_PACKAGE_DOCS_DIR}/${name}.gz)
  endforeach()
  add_custom_target(kx_package_docs ALL DEPENDS ${KX_PACKAGE_DOCS})
  install(FILES ${KX_PACKAGE_DOCS_DIR}/skyraid.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${KX_PACKAGE_DOCS_DIR}/kx-sprite.1.gz ${KX_PACKAGE_DOCS_DIR}/kx-config.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${KX_PACKAGE_DOCS_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/tools/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrix)
endif()

# A Debian package of everything installed: the engine for game programmers and Skyraid
# for players (games/skyraid, its data under share/games/skyraid). tools/package.sh makes it.
# Its section is devel: it holds the tools in bin/ and the library beside the game (a
# package in the games section would hold nothing but games). The extended description's
# lines stay under 80 characters.
set(CPACK_PACKAGE_NAME kestrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrix developers <kestrix@kestrix.dev>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Skyraid, a character-cell flying shooter, and Kestrix, its 2-D game engine")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Skyraid is a flying shooter drawn in character cells, in a window or in a\n terminal. Kestrix is the engine it is built on: a static library with its\n headers and CMake package, the kx-sprite and kx-config tools, and guides and\n examples for writing games.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsfml-graphics2.5, libsfml-window2.5, libsfml-audio2.5, libsfml-system2.5, libopenal1, libx11-6, libxext6, libfreetype6, fonts-dejavu-core, libstdc++6, libgcc-s1, libc6")
# What a game programmer needs beside the engine to build a game with it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake, g++, ninja-build, libsfml-dev, libx11-dev, libxext-dev, libfreetype-dev")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
