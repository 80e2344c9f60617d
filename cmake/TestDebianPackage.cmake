# Makes the Debian package with tools/package.sh, unpacks it into a scratch root with
# dpkg -x, and runs the unpacked skyraid from / as a player would: --version, then a
# headless replay. Checks the declared dependencies and the installed guides and examples.
#   cmake -DKX_SOURCE_DIR=... -DKX_BINARY_DIR=... -P TestDebianPackage.cmake
set(work ${KX_BINARY_DIR}/deb-test)
set(root ${work}/root)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)

run_step("make the package" ${KX_SOURCE_DIR}/tools/package.sh ${KX_BINARY_DIR})
string(STRIP "${step_output}" deb)
if(NOT deb MATCHES "kestrix_4\\.21_[a-z0-9]+\\.deb$" OR NOT EXISTS "${deb}")
  message(FATAL_ERROR "no package made: '${deb}'")
endif()

run_step("read its dependencies" dpkg-deb -f ${deb} Depends)
foreach(dependency libsfml-graphics2.5 libsfml-audio2.5 libopenal1 fonts-dejavu-core)
  if(NOT step_output MATCHES "${dependency}")
    message(FATAL_ERROR "the package does not depend on ${dependency}: ${step_output}")
  endif()
endforeach()

run_step("unpack it" dpkg -x ${deb} ${root})
foreach(required usr/games/skyraid usr/share/games/skyraid/sprites/background-cloud1-spr.txt
                 usr/share/games/skyraid/sounds/fire.wav usr/share/games/skyraid/kx-font.ttf
                 usr/share/doc/kestrix/guide.md usr/share/doc/kestrix/robustness.md
                 usr/share/kestrix/examples/duel/main.cpp
                 usr/share/kestrix/examples/duel/CMakeLists.txt
                 usr/include/kestrix/core/GameOptions.h usr/bin/kx-sprite)
  if(NOT EXISTS ${root}/${required})
    message(FATAL_ERROR "not in the package: ${required}")
  endif()
endforeach()

# From /, with nothing of the game's in the working directory.
execute_process(COMMAND ${root}/usr/games/skyraid --version WORKING_DIRECTORY /
                RESULT_VARIABLE result OUTPUT_VARIABLE out TIMEOUT 20)
if(NOT result EQUAL 0 OR NOT out STREQUAL "skyraid 4.21\n")
  message(FATAL_ERROR "skyraid --version gave ${result}: '${out}'")
endif()
message(STATUS "skyraid --version from /: ok")

set(replay ${KX_SOURCE_DIR}/tests/data/replay/skyraid-game.replay)
file(STRINGS ${replay} end_line REGEX "^end ")
string(REGEX REPLACE "^end " "steps " expected "${end_line}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KESTRIX_CONFIG KESTRIX_LOG=${work}/skyraid.log
                        ALSOFT_DRIVERS=null ${root}/usr/games/skyraid --headless --fast --replay ${replay}
                WORKING_DIRECTORY / RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 120)
if(NOT result EQUAL 0 OR NOT out STREQUAL "${expected}\n")
  file(READ ${work}/skyraid.log log)
  message(FATAL_ERROR "the headless replay from / gave ${result}:\n${out}\n${err}\n${log}")
endif()
message(STATUS "headless replay from /: ${expected}")

# A player who is not root, in a directory they cannot write to: the log goes to
# ~/.local/state/skyraid instead, and the game runs.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
find_program(RUNUSER runuser)
if(uid STREQUAL "0" AND RUNUSER)
  set(home ${work}/home)
  file(MAKE_DIRECTORY ${home})
  execute_process(COMMAND chmod -R a+rwX ${work})
  file(COPY ${replay} DESTINATION ${work})
  set(replay ${work}/skyraid-game.replay)
  # The build directory's parents may keep other users out: then there is nothing to try.
  execute_process(COMMAND ${RUNUSER} -u nobody -- test -x ${root}/usr/games/skyraid -a -r ${replay}
                  RESULT_VARIABLE reachable)
endif()
if(uid STREQUAL "0" AND RUNUSER AND reachable EQUAL 0)
  execute_process(COMMAND ${RUNUSER} -u nobody -- env -u KESTRIX_CONFIG -u KESTRIX_LOG HOME=${home}
                          ALSOFT_DRIVERS=null ${root}/usr/games/skyraid --headless --fast --replay ${replay}
                  WORKING_DIRECTORY / RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 120)
  if(NOT result EQUAL 0 OR NOT out STREQUAL "${expected}\n"
     OR NOT EXISTS ${home}/.local/state/skyraid/kestrix.log)
    message(FATAL_ERROR "as another user from / the replay gave ${result}:\n${out}\n${err}")
  endif()
  message(STATUS "headless replay from / as nobody, log in ~/.local/state/skyraid: ok")
endif()
