# Installs the browser build as a CMake package, as KestrixInstall.cmake does the desktop's:
# the layers' static libraries (WebAssembly objects) with the same targets and headers, and
# for the pages the font (share/kestrix/kx-font.ttf), the page's files
# (share/kestrix/web: shell.html, sw.js, cellshapes.js, kestrix.js) and KestrixWeb.cmake, which
# gives kestrix_add_web_game(). A game configured with emcmake finds it with
# find_package(Kestrix) (see docs/web.md); the version file passes it over for a desktop
# build, and the desktop package over for an Emscripten one.
include(GNUInstallDirs)
set(KX_WEB_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kestrix)
set(KX_PACKAGE_CONFIG_IN ${PROJECT_SOURCE_DIR}/cmake/KestrixWebConfig.cmake.in)
set(KX_PACKAGE_CONFIG_PATH_VARS KX_WEB_INSTALL_DATADIR)
include(${CMAKE_CURRENT_LIST_DIR}/KestrixInstallEngine.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/cmake/KestrixWeb.cmake DESTINATION ${KX_INSTALL_CMAKEDIR})
install(FILES ${KX_WEB_FONT} DESTINATION ${KX_WEB_INSTALL_DATADIR} RENAME kx-font.ttf)
install(FILES ${KX_WEB_PAGE_DIR}/shell.html ${KX_WEB_PAGE_DIR}/sw.js ${KX_WEB_PRE_JS}
        DESTINATION ${KX_WEB_INSTALL_DATADIR}/web)
