# Installs the browser build from KX_WEB_BINARY_DIR into a fresh prefix, then builds the
# outside game (tests/web/outside_game) against that prefix alone, as another game's page
# would be, with NODE_PATH unset: its page and its site zip, unpacked into KX_WORK/site for
# tests/web/outside_test.js. Then kestrix_add_web_game's configure-time rules
# (tests/web/pack_cases): a path packed twice refused with its name, the title rule, and the
# browser package passed over by a desktop build; given the native build too, the desktop
# package passed over by an Emscripten build.
#   cmake -DKX_SOURCE_DIR=... -DKX_WEB_BINARY_DIR=... [-DKX_WORK=...]
#         [-DKX_DESKTOP_BINARY_DIR=...] -P TestWebPackage.cmake
if(NOT KX_WORK)
  set(KX_WORK ${KX_WEB_BINARY_DIR}/web-package-test)
endif()
set(prefix ${KX_WORK}/prefix)
set(game_build ${KX_WORK}/outside)
set(site ${KX_WORK}/site)
file(REMOVE_RECURSE ${KX_WORK})
file(MAKE_DIRECTORY ${KX_WORK})

include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)
# Emscripten's tools as a game's programmer runs them: nothing set for them.
set(bare ${CMAKE_COMMAND} -E env --unset=NODE_PATH)

run_step("install the browser build" ${CMAKE_COMMAND} --install ${KX_WEB_BINARY_DIR} --prefix ${prefix})
foreach(required
    include/kestrix/core/GameManager.h include/kestrix/core/Version.h
    include/kestrix/world/Object.h
    lib/libkestrix_core.a lib/libkestrix_backends.a
    lib/cmake/Kestrix/KestrixConfig.cmake lib/cmake/Kestrix/KestrixConfigVersion.cmake
    lib/cmake/Kestrix/KestrixTargets.cmake lib/cmake/Kestrix/KestrixWeb.cmake
    share/kestrix/kx-font.ttf share/kestrix/web/shell.html share/kestrix/web/kestrix.js
    share/kestrix/web/cellshapes.js share/kestrix/web/sw.js)
  if(NOT EXISTS ${prefix}/${required})
    message(FATAL_ERROR "not installed: ${required}")
  endif()
endforeach()
file(GLOB internal_dirs LIST_DIRECTORIES true ${prefix}/include/kestrix/*/internal
     ${prefix}/include/kestrix/backends)
if(internal_dirs)
  message(FATAL_ERROR "the engine's own headers installed: ${internal_dirs}")
endif()
# The package, not the engine's games: no half page of Skyraid.
if(EXISTS ${prefix}/games OR EXISTS ${prefix}/share/games)
  message(FATAL_ERROR "the browser build installed a game")
endif()
message(STATUS "the installed browser package: ok")

run_step("configure the outside game" ${bare} emcmake ${CMAKE_COMMAND}
  -S ${KX_SOURCE_DIR}/tests/web/outside_game -B ${game_build} -G Ninja
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH=${prefix})
run_step("build the outside game's page and site zip" ${bare} ${CMAKE_COMMAND}
  --build ${game_build} --target outside outside_site_zip)
foreach(built outside.html outside.js outside.wasm outside.data outside-site.zip)
  if(NOT EXISTS ${game_build}/${built})
    message(FATAL_ERROR "the outside game's build made no ${built}")
  endif()
endforeach()
file(MAKE_DIRECTORY ${site})
run_step("unpack the site zip" ${CMAKE_COMMAND} -E chdir ${site} ${CMAKE_COMMAND} -E tar xf
  ${game_build}/outside-site.zip)
file(READ ${site}/index.html index_text)
file(READ ${game_build}/outside.html page_text)
if(NOT index_text STREQUAL page_text)
  message(FATAL_ERROR "the site's index.html is not the outside game's page")
endif()
if(NOT EXISTS ${site}/sw.js)
  message(FATAL_ERROR "the site zip holds no service worker (sw.js)")
endif()
message(STATUS "the site zip: ok")

# Configure-time cases: each configured in one build folder (the compiler checked once).
set(cases_build ${KX_WORK}/pack_cases)
set(cases_source ${KX_SOURCE_DIR}/tests/web/pack_cases)
# KX_CASE, whether its configure succeeds, and what its output holds.
set(cases
  "config-twice|1|two files packed at /kx-config.txt: ${cases_source}/titled.txt and ${cases_source}/other/kx-config.txt"
  "data-twice|1|two files packed at /kx-touch.txt: ${cases_source}/kx-touch.txt and ${cases_source}/other/kx-touch.txt"
  "font-twice|1|two files packed at /kx-font.ttf: the font ${prefix}/share/kestrix/kx-font.ttf and ${cases_source}/other/kx-font.ttf"
  "bad-title|1|kestrix_add_web_game(game): TITLE 'a,b' holds"
  "titled|0|Configuring done"
  "untitled|0|Configuring done")
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 refused)
  list(GET fields 2 said)
  execute_process(COMMAND ${bare} emcmake ${CMAKE_COMMAND} -S ${cases_source} -B ${cases_build}
                          -G Ninja -DCMAKE_FIND_ROOT_PATH=${prefix} -DKX_CASE=${name}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}${err}")
  string(FIND "${flat}" "${said}" at)
  if((refused AND result EQUAL 0) OR (NOT refused AND NOT result EQUAL 0) OR at LESS 0)
    message(FATAL_ERROR "case ${name}: configure gave ${result}, expected to say '${said}':\n${out}\n${err}")
  endif()
  if(name STREQUAL "titled")
    file(READ ${cases_build}/game-web/kx-config.txt packed)
    file(READ ${cases_source}/titled.txt own)
    if(NOT packed STREQUAL own)
      message(FATAL_ERROR "case titled: a configuration naming its title was changed:\n${packed}")
    endif()
  elseif(name STREQUAL "untitled")
    file(READ ${cases_build}/game-web/kx-config.txt packed)
    if(NOT packed STREQUAL "window_title:Given,\n")
      message(FATAL_ERROR "case untitled: the generated configuration is:\n${packed}")
    endif()
  endif()
  message(STATUS "case ${name}: ok")
endforeach()

# A desktop build passes over the browser package, saying why.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${KX_SOURCE_DIR}/tests/web/outside_game
                        -B ${KX_WORK}/desktop -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX REPLACE "[ \n]+" " " flat "${out}${err}")
string(FIND "${flat}" "(the browser build: configure with emcmake)" at)
if(result EQUAL 0 OR at LESS 0)
  message(FATAL_ERROR "a desktop build took the browser package (${result}):\n${out}\n${err}")
endif()
message(STATUS "a desktop build passes over the browser package: ok")

# An Emscripten build that may search every prefix passes over the desktop package for the
# browser package after it, and refuses the desktop one alone, saying why.
if(KX_DESKTOP_BINARY_DIR)
  set(desktop_prefix ${KX_WORK}/desktop-prefix)
  run_step("install the desktop build" ${CMAKE_COMMAND} --install ${KX_DESKTOP_BINARY_DIR}
    --prefix ${desktop_prefix})
  set(both ${KX_WORK}/both)
  run_step("configure the outside game with both packages" ${bare} emcmake ${CMAKE_COMMAND}
    -S ${KX_SOURCE_DIR}/tests/web/outside_game -B ${both} -G Ninja
    "-DCMAKE_PREFIX_PATH=${desktop_prefix}\;${prefix}" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH)
  file(STRINGS ${both}/CMakeCache.txt found REGEX "^Kestrix_DIR:")
  if(NOT found STREQUAL "Kestrix_DIR:PATH=${prefix}/lib/cmake/Kestrix")
    message(FATAL_ERROR "the Emscripten build took ${found}, not the browser package")
  endif()
  execute_process(COMMAND ${bare} emcmake ${CMAKE_COMMAND} -S ${KX_SOURCE_DIR}/tests/web/outside_game
                          -B ${KX_WORK}/desktop-only -G Ninja -DCMAKE_PREFIX_PATH=${desktop_prefix}
                          -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " flat "${out}${err}")
  string(FIND "${flat}" "(the desktop build, not the browser's)" at)
  if(result EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "an Emscripten build took the desktop package (${result}):\n${out}\n${err}")
  endif()
  message(STATUS "an Emscripten build passes over the desktop package: ok")
endif()
