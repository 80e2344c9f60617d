# The grid toolkit on its own links no SFML: ldd of the program that links Kestrix::grid
# alone names no libsfml (nor any other library of the window or the sound: X11, OpenAL,
# FreeType).
#   cmake -DPROGRAM=... -P NoSfml.cmake
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT libraries MATCHES "libc\\.so")
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status}):\n${libraries}")
endif()
foreach(library sfml X11 Xext openal freetype)
  if(libraries MATCHES "lib${library}")
    message(FATAL_ERROR "${PROGRAM} links lib${library}:\n${libraries}")
  endif()
endforeach()
message(STATUS "${PROGRAM} links no SFML:\n${libraries}")
