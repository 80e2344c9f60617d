# Fails when Doxygen wrote any warning:  cmake -DLOG=warnings.log -P CheckDoxygenLog.cmake
if(EXISTS ${LOG})
  file(READ ${LOG} warnings)
  if(NOT warnings STREQUAL "")
    message(FATAL_ERROR "Doxygen warnings (${LOG}):\n${warnings}")
  endif()
endif()
