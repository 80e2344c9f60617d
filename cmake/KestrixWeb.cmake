# Games in the browser: included by the engine's build when it is configured with
# Emscripten (emcmake cmake ...), and by the installed browser package's KestrixConfig.cmake.
# See docs/web.md.
#
#   kestrix_add_web_game(mygame SOURCES main.cpp hero.cpp DATA sprites sounds
#                        [CONFIG kx-config.txt] [TITLE text])
#       makes mygame.html (+ .js, .wasm, .data): the game linked with the engine, its DATA
#       folders and files (relative to the calling CMakeLists.txt), the font and a
#       configuration packed into the page's file system; and the target mygame_site_zip,
#       which makes mygame-site.zip, the page ready to upload (index.html at its root).
#   kestrix_web_package(target DATA dir-or-file ... [CONFIG file] [TITLE text])
#       the same for an executable target that already exists; DATA paths are absolute
#       (build-time folders, such as generated sounds).
#
# The configuration packed as /kx-config.txt is CONFIG's file, with `window_title:TITLE,`
# put before its first line when it names no title; without CONFIG it is that one line.
# TITLE defaults to the target's name. Two files packed at one path (a DATA entry named
# kx-config.txt or kx-font.ttf, or two DATA entries of one name) are refused here.

# Cached: the functions below run in the games' own directories.
if(KESTRIX_WEB_PACKAGE_DATA_DIR)
  # The installed package: the page's files and the font under share/kestrix.
  set(KX_WEB_PAGE_DIR ${KESTRIX_WEB_PACKAGE_DATA_DIR}/web CACHE INTERNAL
      "The page's files (shell.html and its scripts)")
  set(KX_WEB_FONT ${KESTRIX_WEB_PACKAGE_DATA_DIR}/kx-font.ttf CACHE INTERNAL
      "Monospaced TrueType font packed with web games as kx-font.ttf")
else()
  get_filename_component(KX_WEB_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
  set(KX_WEB_ROOT ${KX_WEB_ROOT} CACHE INTERNAL "Kestrix sources, for the web pages")
  set(KX_WEB_PAGE_DIR ${KX_WEB_ROOT}/web CACHE INTERNAL
      "The page's files (shell.html and its scripts)")
  set(KX_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf CACHE FILEPATH
      "Monospaced TrueType font packed with web games as kx-font.ttf")
endif()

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
set(KX_WEB_PRE_JS ${KX_WEB_PAGE_DIR}/cellshapes.js ${KX_WEB_PAGE_DIR}/kestrix.js
    CACHE INTERNAL "Scripts packed into every web game's .js")
set(pre_js_options)
foreach(script ${KX_WEB_PRE_JS})
  list(APPEND pre_js_options "SHELL:--pre-js ${script}")
endforeach()
set(KX_WEB_PRE_JS_OPTIONS ${pre_js_options} CACHE INTERNAL "--pre-js options of web programs")

# Debian's Emscripten runs its JavaScript tools (at the link) with node, which finds their
# modules (acorn) only through NODE_PATH: the link rule of every page is given it, so that
# nobody has to set it. An Emscripten with modules of its own needs nothing.
if(NOT DEFINED KX_WEB_NODE_PATH)
  set(node_path "")
  if(NOT EXISTS "${EMSCRIPTEN_ROOT_PATH}/node_modules/acorn")
    foreach(dir /usr/share/nodejs /usr/lib/nodejs /usr/local/lib/node_modules)
      if(EXISTS ${dir}/acorn)
        set(node_path ${dir})
        break()
      endif()
    endforeach()
    if(node_path AND DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
      set(node_path "${node_path}:$ENV{NODE_PATH}")
    endif()
  endif()
  set(KX_WEB_NODE_PATH "${node_path}" CACHE STRING
      "NODE_PATH for Emscripten's tools when linking web pages (empty: left as it is)")
endif()

# kx_web_check_title(caller title): a title the configuration can hold.
function(kx_web_check_title caller title)
  if(title MATCHES "[,:#\n]")
    message(FATAL_ERROR "${caller}: TITLE '${title}' holds ',', ':', '#' or a line break, "
                        "which a kx-config.txt cannot hold in a value")
  endif()
endfunction()

# kx_web_names_title(file out): whether the configuration file sets window_title, read as
# the engine reads it (lines starting with # left out, blanks removed, the first entry of
# a key taken, an empty value being none).
function(kx_web_names_title file out)
  file(STRINGS ${file} lines)
  set(text "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^#")
      string(APPEND text "${line}")
    endif()
  endforeach()
  string(REGEX REPLACE "[ \t\r\n]" "" text "${text}")
  string(REPLACE "," ";" items "${text}")
  set(named FALSE)
  foreach(item IN LISTS items)
    if(item MATCHES "^window_title(:|$)")
      if(item MATCHES "^window_title:[^:]")
        set(named TRUE)
      endif()
      break()
    endif()
  endforeach()
  set(${out} ${named} PARENT_SCOPE)
endfunction()

# kx_web_site_zip(target): the target <target>_site_zip, making <target>-site.zip beside
# the page: the page as index.html with its .js, .wasm and .data, as static hosts and game
# portals take a site, and the service worker (sw.js) that lets it play offline after one
# visit.
function(kx_web_site_zip target)
  set(site ${CMAKE_CURRENT_BINARY_DIR}/${target}-site)
  set(zip ${CMAKE_CURRENT_BINARY_DIR}/${target}-site.zip)
  set(dir $<TARGET_FILE_DIR:${target}>)
  set(name $<TARGET_FILE_BASE_NAME:${target}>)
  set(parts ${name}.js ${name}.wasm ${name}.data)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${site}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${site}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${dir}/${name}.js ${dir}/${name}.wasm ${dir}/${name}.data
            ${KX_WEB_PAGE_DIR}/sw.js ${site}
    COMMAND ${CMAKE_COMMAND} -E chdir ${site} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
            index.html ${parts} sw.js
    DEPENDS ${target}
    COMMENT "Packing the site of ${target} into ${target}-site.zip"
    VERBATIM)
  add_custom_target(${target}_site_zip DEPENDS ${zip})
endfunction()

function(kestrix_web_package target)
  cmake_parse_arguments(PARSE_ARGV 1 KX_WEB "" "CONFIG;TITLE" "DATA")
  set(caller "kestrix_web_package(${target})")
  if(kx_web_caller)
    set(caller "${kx_web_caller}")
  endif()
  set(title ${target})
  if(DEFINED KX_WEB_TITLE)
    kx_web_check_title("${caller}" "${KX_WEB_TITLE}")
    set(title "${KX_WEB_TITLE}")
  endif()
  set(config ${CMAKE_CURRENT_BINARY_DIR}/${target}-web/kx-config.txt)
  if(KX_WEB_CONFIG)
    get_filename_component(source ${KX_WEB_CONFIG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${source} OR IS_DIRECTORY ${source})
      message(FATAL_ERROR "${caller}: no configuration file ${source}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    kx_web_names_title(${source} named)
    file(READ ${source} text)
    if(NOT named)
      set(text "window_title:${title},\n${text}")
    endif()
    file(WRITE ${config}.in "${text}")
  else()
    set(source "the generated ${config}")
    file(WRITE ${config}.in "window_title:${title},\n")
  endif()
  configure_file(${config}.in ${config} COPYONLY)
  # Every file at its own path of the page's file system: a second one at a path would
  # silently replace the first.
  set(paths /kx-font.ttf /kx-config.txt)
  set(origins "the font ${KX_WEB_FONT}" "${source}")
  # SHELL: keeps the repeated option from being merged into one.
  set(packed "SHELL:--preload-file ${KX_WEB_FONT}@/kx-font.ttf"
             "SHELL:--preload-file ${config}@/kx-config.txt")
  set(depends ${KX_WEB_FONT} ${config} ${KX_WEB_PAGE_DIR}/shell.html ${KX_WEB_PRE_JS})
  foreach(path ${KX_WEB_DATA})
    get_filename_component(name ${path} NAME)
    list(FIND paths /${name} at)
    if(at GREATER_EQUAL 0)
      list(GET origins ${at} first)
      message(FATAL_ERROR "${caller}: two files packed at /${name}: ${first} and ${path}")
    endif()
    list(APPEND paths /${name})
    list(APPEND origins ${path})
    list(APPEND packed "SHELL:--preload-file ${path}@/${name}")
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX ".html" LINK_DEPENDS "${depends}")
  target_link_options(${target} PRIVATE ${KX_WEB_LINK_OPTIONS} ${packed}
                      "SHELL:--shell-file ${KX_WEB_PAGE_DIR}/shell.html" ${KX_WEB_PRE_JS_OPTIONS})
  if(KX_WEB_NODE_PATH)
    set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
                 "${CMAKE_COMMAND} -E env NODE_PATH=${KX_WEB_NODE_PATH}")
  endif()
  kx_web_site_zip(${target})
endfunction()

function(kestrix_add_web_game target)
  cmake_parse_arguments(PARSE_ARGV 1 KX_GAME "" "CONFIG;TITLE" "SOURCES;DATA")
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
  set(options)
  if(KX_GAME_CONFIG)
    get_filename_component(config ${KX_GAME_CONFIG} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND options CONFIG ${config})
  endif()
  if(DEFINED KX_GAME_TITLE)
    list(APPEND options TITLE "${KX_GAME_TITLE}")
  endif()
  set(kx_web_caller "kestrix_add_web_game(${target})")
  kestrix_web_package(${target} DATA ${data} ${options})
endfunction()
