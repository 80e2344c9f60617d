# Makes the Debian package with tools/package.sh, runs lintian on it (no error and no
# warning may remain), unpacks it into a scratch root with dpkg -x, and runs the unpacked
# skyraid from / as a player would: --version, then a headless replay. Checks the declared
# dependencies, the maintainer and section, and the installed guides, manual pages,
# change log, copyright notice and examples.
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

run_step("read its maintainer" dpkg-deb -f ${deb} Maintainer)
if(NOT step_output MATCHES "^Kestrix developers <kestrix@kestrix\\.dev>")
  message(FATAL_ERROR "the maintainer is '${step_output}'")
endif()
run_step("read its section" dpkg-deb -f ${deb} Section)
if(NOT step_output MATCHES "^devel")
  message(FATAL_ERROR "the section is '${step_output}'")
endif()

# Debian's own checker: every error and warning it has is a fault of the package. Its
# informational notes (I:, P:) are left alone; no configuration of the machine's is read.
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is not installed (apt-get install lintian)")
endif()
execute_process(COMMAND ${LINTIAN} --no-cfg ${deb} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 600)
string(REPLACE "\n" ";" lines "${out}")
set(complaints "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[EW]: ")
    string(APPEND complaints "${line}\n")
  endif()
endforeach()
if(complaints OR NOT result EQUAL 0)
  message(FATAL_ERROR "lintian gave ${result}:\n${out}\n${err}")
endif()
message(STATUS "lintian: no error, no warning")

run_step("unpack it" dpkg -x ${deb} ${root})
foreach(required usr/games/skyraid usr/share/games/skyraid/sprites/background-cloud1-spr.txt
                 usr/share/games/skyraid/sounds/fire.wav usr/share/games/skyraid/kx-font.ttf
                 usr/share/doc/kestrix/guide.md usr/share/doc/kestrix/robustness.md
                 usr/share/kestrix/examples/duel/main.cpp
                 usr/share/kestrix/examples/duel/CMakeLists.txt
                 usr/include/kestrix/core/GameOptions.h usr/bin/kx-sprite
                 usr/share/man/man6/skyraid.6.gz usr/share/man/man1/kx-sprite.1.gz
                 usr/share/man/man1/kx-config.1.gz usr/share/doc/kestrix/copyright
                 usr/share/doc/kestrix/changelog.gz)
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

# Each manual page names every option its program's usage names (written \-\-option in
# the page's source), so that a new option cannot be left out of it.
foreach(program games/skyraid:skyraid.6 bin/kx-sprite:kx-sprite.1 bin/kx-config:kx-config.1)
  string(REPLACE ":" ";" program "${program}")
  list(GET program 0 binary)
  list(GET program 1 page)
  execute_process(COMMAND ${root}/usr/${binary} --help OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  string(REGEX MATCHALL "--[a-z][a-z-]*" options "${out}${err}")
  list(REMOVE_DUPLICATES options)
  if(binary STREQUAL "games/skyraid" AND NOT options)
    message(FATAL_ERROR "skyraid --help names no option: '${out}${err}'")
  endif()
  file(READ ${KX_SOURCE_DIR}/docs/man/${page} text)
  foreach(option IN LISTS options)
    string(REPLACE "-" "\\-" written "${option}")
    string(FIND "${text}" "${written}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "docs/man/${page} does not name ${option} of ${binary}'s usage")
    endif()
  endforeach()
  message(STATUS "docs/man/${page} names every option of ${binary}: ${options}")
endforeach()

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

# Without KESTRIX_LOG, started from / (not the game's folder, even for root): the log goes
# to the state folder, never to /kestrix.log.
if(NOT EXISTS /kestrix.log)
  set(state_home ${work}/state-home)
  file(MAKE_DIRECTORY ${state_home})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=KESTRIX_CONFIG --unset=KESTRIX_LOG
                          --unset=XDG_STATE_HOME HOME=${state_home} ALSOFT_DRIVERS=null
                          ${root}/usr/games/skyraid --headless --fast --replay ${replay}
                  WORKING_DIRECTORY / RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 120)
  if(EXISTS /kestrix.log)
    file(REMOVE /kestrix.log)
    message(FATAL_ERROR "started from /, the game wrote /kestrix.log")
  endif()
  if(NOT result EQUAL 0 OR NOT out STREQUAL "${expected}\n"
     OR NOT EXISTS ${state_home}/.local/state/skyraid/kestrix.log)
    message(FATAL_ERROR "from / without KESTRIX_LOG the replay gave ${result}:\n${out}\n${err}")
  endif()
  message(STATUS "headless replay from /, log in ~/.local/state/skyraid: ok")
endif()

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
