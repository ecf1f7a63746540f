# Compresses IN into OUT as gzip -9n does, leaving out the name and time so
# that the bytes depend on the text only.  Run when installing or packaging,
# the only steps that need gzip:
#   cmake -DIN=file -DOUT=file.gz -P gzip.cmake
find_program(CARTLOG_GZIP_TOOL gzip)
if(NOT CARTLOG_GZIP_TOOL)
  message(FATAL_ERROR "installing cartlog needs gzip, for ${OUT}")
endif()
execute_process(COMMAND ${CARTLOG_GZIP_TOOL} -9nc ${IN} OUTPUT_FILE ${OUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${IN}")
endif()
