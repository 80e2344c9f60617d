# Compresses one file as a Debian package carries its manual pages and change log: gzip
# at its best compression, without the file's name or time in the header.
#   cmake -DGZIP=... -DINPUT=... -DOUTPUT=... -P GzipFile.cmake
execute_process(COMMAND ${GZIP} -9n -c ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT} failed: ${result}")
endif()
