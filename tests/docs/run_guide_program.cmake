# Runs a program of the library guide in the current folder: it must end with
# status 0 and, when EXPECTED names a file, print exactly that file's text.
#   cmake -DPROGRAM=path [-DEXPECTED=file] -P run_guide_program.cmake
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}\nstandard output:\n${out}\nstandard error:\n${err}")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} prints:\n${out}\nthe guide shows:\n${expected}")
  endif()
endif()
