# Games in the browser: included by the engine's build when it is configured with
# Emscripten (emcmake cmake ...). See docs/web.md.
#
#   kestrix_add_web_game(mygame SOURCES main.cpp hero.cpp DATA sprites sounds)
#       makes mygame.html (+ .js, .wasm, .data): the game linked with the engine, its DATA
#       folders (relative to the calling CMakeLists.txt), the font and a configuration
#       packed into the page's file system.
#   kestrix_web_package(target DATA dir-or-file ...)
#       the same for an executable target that already exists; DATA paths are absolute
#       (build-time folders, such as generated sounds).

# Cached: the functions below run in the games' own directories.
get_filename_component(KX_WEB_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(KX_WEB_ROOT ${KX_WEB_ROOT} CACHE INTERNAL "Kestrix sources, for the web pages")
set(KX_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
    "Monospaced TrueType font packed with web games as kx-font.ttf")

# Exceptions stay on: the engine answers a failed allocation with a message, not an abort.
set(KX_WEB_COMPILE_OPTIONS -fexceptions CACHE INTERNAL "Compile options of the web build")
# The engine's own loop runs as on the desktop (ASYNCIFY): its sleep yields to the browser.
set(KX_WEB_LINK_OPTIONS
    -fexceptions -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
    -sEXPORTED_FUNCTIONS=_main,_kx_screen_text,_kx_step_count
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString
    -sMINIFY_HTML=0
    CACHE INTERNAL "Link options of web games")
# The page's side of the front end, packed into every game's .js in this order: the cell
# shapes first (kestrix.js draws with them).
set(KX_WEB_PRE_JS ${KX_WEB_ROOT}/web/cellshapes.js ${KX_WEB_ROOT}/web/kestrix.js
    CACHE INTERNAL "Scripts packed into every web game's .js")
set(pre_js_options)
foreach(script ${KX_WEB_PRE_JS})
  list(APPEND pre_js_options "SHELL:--pre-js ${script}")
endforeach()
set(KX_WEB_PRE_JS_OPTIONS ${pre_js_options} CACHE INTERNAL "--pre-js options of web programs")

function(kestrix_web_package target)
  cmake_parse_arguments(PARSE_ARGV 1 KX_WEB "" "" "DATA")
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}-web/kx-config.txt)
  file(WRITE ${config}.in "window_title:${target},\n")
  configure_file(${config}.in ${config} COPYONLY)
  # SHELL: keeps the repeated option from being merged into one.
  set(packed "SHELL:--preload-file ${KX_WEB_FONT}@/kx-font.ttf"
             "SHELL:--preload-file ${config}@/kx-config.txt")
  set(depends ${KX_WEB_FONT} ${config} ${KX_WEB_ROOT}/web/shell.html ${KX_WEB_PRE_JS})
  foreach(path ${KX_WEB_DATA})
    get_filename_component(name ${path} NAME)
    list(APPEND packed "SHELL:--preload-file ${path}@/${name}")
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${depends}")
  target_link_options(${target} PRIVATE ${KX_WEB_LINK_OPTIONS} ${packed}
                      "SHELL:--shell-file ${KX_WEB_ROOT}/web/shell.html" ${KX_WEB_PRE_JS_OPTIONS})
endfunction()

function(kestrix_add_web_game target)
  cmake_parse_arguments(PARSE_ARGV 1 KX_GAME "" "" "SOURCES;DATA")
  if(NOT KX_GAME_SOURCES)
    message(FATAL_ERROR "kestrix_add_web_game(${target}): no SOURCES given")
  endif()
  add_executable(${target} ${KX_GAME_SOURCES})
  target_link_libraries(${target} PRIVATE Kestrix::kestrix)
  set(data)
  foreach(folder ${KX_GAME_DATA})
    get_filename_component(source ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "kestrix_add_web_game(${target}): no data ${source}")
    endif()
    list(APPEND data ${source})
  endforeach()
  kestrix_web_package(${target} DATA ${data})
endfunction()
