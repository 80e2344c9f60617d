# The sanitizer build's configure step fails when a program lacks the sanitizer sources:
# a fixture project is configured with a program that lacks them (must fail, naming it)
# and with every program carrying them (must pass).
set(fixture ${KX_SOURCE_DIR}/tests/data/sanitizer-sources)
set(work ${KX_BINARY_DIR}/sanitizer-sources-check)

foreach(case lacking carrying)
  file(REMOVE_RECURSE ${work}/${case})
  set(all OFF)
  if(case STREQUAL "carrying")
    set(all ON)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${fixture} -B ${work}/${case} -G Ninja
                          -DKX_SOURCE_DIR=${KX_SOURCE_DIR} -DKX_ALL_CARRY=${all}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(case STREQUAL "lacking")
    if(result EQUAL 0)
      message(FATAL_ERROR "a program without the sanitizer sources was accepted:\n${out}")
    endif()
    if(NOT err MATCHES "programs bare lack")
      message(FATAL_ERROR "the refusal does not name the program:\n${err}")
    endif()
  elseif(NOT result EQUAL 0 OR NOT out MATCHES "all 2 programs carry")
    message(FATAL_ERROR "programs that all carry the sources were refused:\n${out}\n${err}")
  endif()
  message(STATUS "${case}: ok")
endforeach()
