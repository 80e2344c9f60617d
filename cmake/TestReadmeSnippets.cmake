# Pastes the README's "Write your own game" and the guide docs/guide.md into fresh
# directories, block by block, as a reader would, and builds each against the engine
# installed into a fresh prefix after every C++ block (from main.cpp on); then runs each
# program headless for a moment.
#   cmake -DKX_SOURCE_DIR=... -DKX_BINARY_DIR=... [-DKX_SANITIZE=ON] -P TestReadmeSnippets.cmake
# Each cmake or cpp block starts with a comment naming its file ("# CMakeLists.txt",
# "// main.cpp"); a text block names its file after the language ("```text sprites/a.txt").
# A later block of the same name replaces the file.
cmake_minimum_required(VERSION 3.20)
set(work ${KX_BINARY_DIR}/readme-test)
set(prefix ${work}/prefix)
file(REMOVE_RECURSE ${work})

include(${CMAKE_CURRENT_LIST_DIR}/TestSteps.cmake)

run_step("install" ${CMAKE_COMMAND} --install ${KX_BINARY_DIR} --prefix ${prefix})

set(flags "")
if(KX_SANITIZE)
  set(flags "-fsanitize=address,undefined")
endif()

# Writes the blocks of `rest` into `game`, building after each C++ block; fails when
# fewer than `least` cmake and cpp blocks were found.
function(paste_and_build what rest game least)
  file(MAKE_DIRECTORY ${game})
  set(fence "```")
  set(configured FALSE)
  set(blocks 0)
  while(TRUE)
    string(FIND "${rest}" "${fence}" open)
    if(open EQUAL -1)
      break()
    endif()
    math(EXPR after "${open} + 3")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(FIND "${rest}" "\n" eol)
    string(SUBSTRING "${rest}" 0 ${eol} language)
    math(EXPR after "${eol} + 1")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    string(FIND "${rest}" "\n${fence}" close)
    if(close EQUAL -1)
      message(FATAL_ERROR "an unclosed code block in ${what}")
    endif()
    string(SUBSTRING "${rest}" 0 ${close} body)
    math(EXPR after "${close} + 4")
    string(SUBSTRING "${rest}" ${after} -1 rest)
    if(language MATCHES "^text ([A-Za-z0-9_./-]+)$")
      get_filename_component(folder ${game}/${CMAKE_MATCH_1} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(WRITE ${game}/${CMAKE_MATCH_1} "${body}\n")
      message(STATUS "pasted ${CMAKE_MATCH_1}")
      continue()
    endif()
    if(NOT language STREQUAL "cmake" AND NOT language STREQUAL "cpp")
      continue()
    endif()
    math(EXPR blocks "${blocks} + 1")
    string(REGEX MATCH "^(#|//) ([A-Za-z0-9_.]+)\n" first_line "${body}")
    if(NOT first_line)
      message(FATAL_ERROR "a ${language} block in ${what} does not start with its file name:\n${body}")
    endif()
    set(name ${CMAKE_MATCH_2})
    file(WRITE ${game}/${name} "${body}\n")
    message(STATUS "pasted ${name}")
    # Headers pasted before main.cpp are built with it.
    if(language STREQUAL "cpp" AND EXISTS ${game}/main.cpp)
      if(NOT configured)
        run_step("configure" ${CMAKE_COMMAND} -S ${game} -B ${game}/build -G Ninja
          -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_FLAGS=${flags} -DCMAKE_EXE_LINKER_FLAGS=${flags})
        set(configured TRUE)
      endif()
      run_step("build after ${name}" ${CMAKE_COMMAND} --build ${game}/build)
    endif()
  endwhile()
  if(blocks LESS least)
    message(FATAL_ERROR "only ${blocks} cmake and cpp blocks found in ${what}")
  endif()
endfunction()

# Runs a pasted game headless for a moment and checks that the engine started.
function(run_game what program)
  get_filename_component(dir ${program} DIRECTORY)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTRIX_LOG=${dir}/run.log ${program} --headless
                  WORKING_DIRECTORY ${dir} TIMEOUT 4 RESULT_VARIABLE ignored)
  file(READ ${dir}/run.log log_text)
  if(NOT log_text MATCHES "Game engine started")
    message(FATAL_ERROR "${what} did not start the engine:\n${log_text}")
  endif()
  message(STATUS "run ${what}: ok")
endfunction()

# ---- The README's "Write your own game" ----
file(READ ${KX_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "## Write your own game\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "README.md has no \"Write your own game\" section")
endif()
string(SUBSTRING "${readme}" ${start} -1 section)
string(LENGTH "## Write your own game\n" heading)
string(SUBSTRING "${section}" ${heading} -1 rest)
string(FIND "${rest}" "\n## " next)
if(NOT next EQUAL -1)
  string(SUBSTRING "${rest}" 0 ${next} rest)
endif()
paste_and_build("the README" "${rest}" ${work}/mygame 3)
run_game("the README's game" ${work}/mygame/build/mygame)

# ---- The guide, with the sound it tells the reader to copy from the installed maze ----
set(guide_game ${work}/gems)
file(MAKE_DIRECTORY ${guide_game})
file(COPY ${prefix}/share/kestrix/examples/maze/sounds DESTINATION ${guide_game})
file(READ ${KX_SOURCE_DIR}/docs/guide.md guide)
paste_and_build("docs/guide.md" "${guide}" ${guide_game} 8)
run_game("the guide's game" ${guide_game}/build/gems)
# From another directory: the sprites, sounds and configuration are found beside it.
file(MAKE_DIRECTORY ${work}/elsewhere)
execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTRIX_LOG=${work}/elsewhere/gems.log
                        ${guide_game}/build/gems --headless
                WORKING_DIRECTORY ${work}/elsewhere TIMEOUT 4 RESULT_VARIABLE ignored)
file(READ ${work}/elsewhere/gems.log log_text)
if(NOT log_text MATCHES "Game engine started" OR log_text MATCHES "did not load|Cannot open")
  message(FATAL_ERROR "the guide's game did not find its data from elsewhere:\n${log_text}")
endif()
message(STATUS "run the guide's game from another directory: ok")
