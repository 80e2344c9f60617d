# Installs the engine from KX_BINARY_DIR into a fresh prefix, then configures and builds
# examples/minimal against that prefix alone, as another game would; runs it from another
# directory; builds the maze and the duel from their installed copies and plays them.
#   cmake -DKX_SOURCE_DIR=... -DKX_BINARY_DIR=... [-DKX_SANITIZE=ON] -P TestInstalledPackage.cmake
set(work ${KX_BINARY_DIR}/package-test)
set(prefix ${work}/prefix)
set(example_build ${work}/minimal)
file(REMOVE_RECURSE ${work})

include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)

run_step("install" ${CMAKE_COMMAND} --install ${KX_BINARY_DIR} --prefix ${prefix})
foreach(required
    include/kestrix/core/GameManager.h
    include/kestrix/world/Object.h
    lib/cmake/Kestrix/KestrixConfig.cmake
    lib/cmake/Kestrix/KestrixConfigVersion.cmake)
  if(NOT EXISTS ${prefix}/${required})
    message(FATAL_ERROR "not installed: ${required}")
  endif()
endforeach()

# A game never sees SFML: no installed header includes it.
file(GLOB_RECURSE installed_headers ${prefix}/include/kestrix/*.h)
foreach(header ${installed_headers})
  file(STRINGS ${header} sfml_lines REGEX "SFML/")
  if(sfml_lines)
    message(FATAL_ERROR "installed header includes SFML: ${header}")
  endif()
endforeach()

# The engine's own headers (engine/<subsystem>/internal/) are not installed.
file(GLOB internal_dirs LIST_DIRECTORIES true ${prefix}/include/kestrix/*/internal)
if(internal_dirs)
  message(FATAL_ERROR "internal headers installed: ${internal_dirs}")
endif()

# The example compiles one file with each include form a game may use: main.cpp with
# <kestrix/core/GameManager.h>, Ship.cpp with "world/Object.h".
set(example_dir ${KX_SOURCE_DIR}/examples/minimal)
file(STRINGS ${example_dir}/main.cpp prefixed_includes REGEX "^#include <kestrix/")
file(STRINGS ${example_dir}/Ship.cpp short_includes REGEX "^#include \"[a-z]+/[A-Za-z]+\\.h\"")
if(NOT prefixed_includes OR NOT short_includes)
  message(FATAL_ERROR "the example no longer uses both include forms")
endif()

# The example is compiled with the project's own warnings.
string(REPLACE ";" " " flags "${KX_WARNINGS}")
set(link_flags "")
if(KX_SANITIZE)
  string(APPEND flags " -fsanitize=address,undefined")
  set(link_flags "-fsanitize=address,undefined")
endif()
run_step("configure the example" ${CMAKE_COMMAND} -S ${example_dir}
  -B ${example_build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
  "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}")
run_step("build the example" ${CMAKE_COMMAND} --build ${example_build})
if(NOT EXISTS ${example_build}/minimal)
  message(FATAL_ERROR "the example program was not built")
endif()

# The example runs: headless, in a scratch directory, for a few seconds (it plays until
# Q is pressed, so the time limit ends it).
set(run_dir ${work}/run)
file(MAKE_DIRECTORY ${run_dir})
file(WRITE ${run_dir}/kx-config.txt "headless:true,\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTRIX_LOG=${run_dir}/minimal.log
                        ${example_build}/minimal
                WORKING_DIRECTORY ${run_dir} TIMEOUT 4 RESULT_VARIABLE ignored)
file(READ ${run_dir}/minimal.log log_text)
if(NOT log_text MATCHES "Game engine started")
  message(FATAL_ERROR "the example did not start the engine:\n${log_text}")
endif()
message(STATUS "run the example: ok")

# Run from another directory: the configuration copied beside the program by
# kestrix_add_game(CONFIG) is found there (its log file is minimal.log), and so is the font.
# That directory is not the game's, so the log goes to the state folder.
if(NOT EXISTS ${example_build}/kx-config.txt)
  message(FATAL_ERROR "kestrix_add_game(CONFIG) did not copy the configuration")
endif()
set(elsewhere ${work}/elsewhere)
set(home ${work}/home)
file(MAKE_DIRECTORY ${elsewhere} ${home})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KESTRIX_LOG --unset=KESTRIX_CONFIG
                        --unset=XDG_STATE_HOME HOME=${home} ${example_build}/minimal --headless
                WORKING_DIRECTORY ${elsewhere} TIMEOUT 4 RESULT_VARIABLE ignored)
if(NOT EXISTS ${home}/.local/state/minimal/minimal.log)
  message(FATAL_ERROR "run from another directory, the example did not read its configuration")
endif()
if(EXISTS ${elsewhere}/minimal.log)
  message(FATAL_ERROR "run from another directory, the example logged there")
endif()
file(READ ${home}/.local/state/minimal/minimal.log log_text)
if(NOT log_text MATCHES "Game engine started")
  message(FATAL_ERROR "the example did not start from another directory:\n${log_text}")
endif()
message(STATUS "run the example from another directory: ok")

# The layers are targets of the package too: a program of grid headers links
# Kestrix::grid alone, runs, and links no SFML.
set(grid_build ${work}/grid_alone)
run_step("configure grid_alone" ${CMAKE_COMMAND} -S ${KX_SOURCE_DIR}/tests/grid/alone
  -B ${grid_build} -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
  "-DCMAKE_CXX_FLAGS=${flags}" "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}")
run_step("build grid_alone" ${CMAKE_COMMAND} --build ${grid_build})
run_step("run grid_alone" ${grid_build}/grid_alone)
run_step("grid_alone links no SFML" ${CMAKE_COMMAND} -DPROGRAM=${grid_build}/grid_alone
  -P ${KX_SOURCE_DIR}/tests/grid/alone/NoSfml.cmake)
file(READ ${prefix}/lib/cmake/Kestrix/KestrixTargets.cmake targets_text)
foreach(layer core grid audio graphics input world paths network backends kestrix)
  if(NOT targets_text MATCHES "add_library\\(Kestrix::${layer} ")
    message(FATAL_ERROR "the installed package has no Kestrix::${layer}")
  endif()
endforeach()
message(STATUS "the installed layers: ok")

# ---- The programmer's kit: font, tools, both examples from the installed copies. ----
set(data ${prefix}/share/kestrix)
foreach(required kx-font.ttf examples/minimal/main.cpp examples/maze/main.cpp
                 examples/maze/sprites/hero-spr.txt examples/maze/sounds/gem.wav)
  if(NOT EXISTS ${data}/${required})
    message(FATAL_ERROR "not installed: share/kestrix/${required}")
  endif()
endforeach()
if(NOT EXISTS ${example_build}/kx-font.ttf)
  message(FATAL_ERROR "kestrix_add_game did not copy the font beside the minimal example")
endif()
file(GLOB maze_sprites ${data}/examples/maze/sprites/*.txt)
run_step("kx-sprite check the maze's sprites" ${prefix}/bin/kx-sprite check ${maze_sprites})

# A failed start-up says so: status 1 and the log's path on the standard error stream.
file(WRITE ${run_dir}/bad-window.txt "headless:false,window_horizontal_pixels:-1,\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTRIX_LOG=${run_dir}/failed.log
                        KESTRIX_CONFIG=${run_dir}/bad-window.txt ${example_build}/minimal
                WORKING_DIRECTORY ${run_dir} TIMEOUT 20 RESULT_VARIABLE result
                ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT result EQUAL 1
   OR NOT err MATCHES "Error starting game manager! See the log: ${run_dir}/failed.log")
  message(FATAL_ERROR "a failed start-up of the example gave ${result}:\n${err}")
endif()
message(STATUS "failed start-up of the example: status 1 and the log's path")

# A log that can go nowhere: status 1, each file refused with its reason.
execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTRIX_LOG=${run_dir} --unset=HOME
                        --unset=XDG_STATE_HOME TMPDIR=${run_dir}/missing ${example_build}/minimal
                WORKING_DIRECTORY ${run_dir} TIMEOUT 20 RESULT_VARIABLE result
                ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT result EQUAL 1 OR NOT err MATCHES "Cannot log to '${run_dir}': it is a directory"
   OR NOT err MATCHES "Error starting game manager! No log file could be opened")
  message(FATAL_ERROR "a start-up without a log file gave ${result}:\n${err}")
endif()
message(STATUS "start-up without a log file: status 1 and the reasons")

# The maze, built from the installed copy, plays headless until the ghost catches the
# hero (no input arrives), then ends by itself.
set(maze_build ${work}/maze)
run_step("configure the maze" ${CMAKE_COMMAND} -S ${data}/examples/maze -B ${maze_build} -G Ninja
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags})
run_step("build the maze" ${CMAKE_COMMAND} --build ${maze_build})
file(WRITE ${maze_build}/kx-config.txt "headless:true,\nframe_time:10,\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null KESTRIX_LOG=maze.log
                        ${maze_build}/maze
                WORKING_DIRECTORY ${maze_build} TIMEOUT 120 RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${maze_build}/maze.log maze_log)
if(NOT result EQUAL 0 OR NOT maze_log MATCHES "Maze: GAME OVER")
  message(FATAL_ERROR "the maze did not play to its end (${result}):\n${err}\n${maze_log}")
endif()
message(STATUS "run the maze: ok")

# The duel, built from its installed copy, played by two processes over 127.0.0.1.
foreach(required examples/duel/main.cpp examples/duel/CMakeLists.txt)
  if(NOT EXISTS ${data}/${required})
    message(FATAL_ERROR "not installed: share/kestrix/${required}")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/share/doc/kestrix/guide.md)
  message(FATAL_ERROR "the guides are not installed under share/doc/kestrix")
endif()
set(duel_build ${work}/duel)
run_step("configure the duel" ${CMAKE_COMMAND} -S ${data}/examples/duel -B ${duel_build} -G Ninja
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags})
run_step("build the duel" ${CMAKE_COMMAND} --build ${duel_build})
file(WRITE ${duel_build}/kx-config.txt "headless:true,networking:true,frame_time:10,\n")
file(WRITE ${duel_build}/play.sh [=[
rm -f port
./duel --listen 0 --port-file port --script f.f.f --turn-frames 1 >one.out 2>&1 &
tries=0
while [ ! -s port ] && [ $tries -lt 200 ]; do sleep 0.1; tries=$((tries + 1)); done
KESTRIX_LOG=two.log ./duel --connect 127.0.0.1 "$(cat port)" --script "" --turn-frames 1 >two.out 2>&1
two=$?
wait $!
echo "statuses $? $two"
]=])
execute_process(COMMAND sh play.sh WORKING_DIRECTORY ${duel_build} TIMEOUT 120
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${duel_build}/one.out one)
if(NOT out STREQUAL "statuses 0 0\n" OR NOT one MATCHES "duel final: Player 1 wins")
  message(FATAL_ERROR "the installed duel did not play (${result}): ${out}${err}\n${one}")
endif()
message(STATUS "play the installed duel: ok")
