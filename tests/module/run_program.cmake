# Runs one program (under the cross-compiling emulator in the Windows build) and checks its
# exit code and that its output holds each expected text.
#   -DPROGRAM=path  -DARGS=a|b|c  -DEXPECT=text|text  [-DEMULATOR=wine-run.sh]
#   [-DCOPY_FROM=file -DCOPY_TO=file]  copies a fixture first
#   [-DEXIT_CODE=n]  the exit code expected (0 when not given)
if(DEFINED COPY_FROM)
  configure_file(${COPY_FROM} ${COPY_TO} COPYONLY)
endif()
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" expected "${EXPECT}")
if(NOT DEFINED EXIT_CODE)
  set(EXIT_CODE 0)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc STREQUAL "${EXIT_CODE}")
  message(FATAL_ERROR "exit code ${rc}, expected ${EXIT_CODE}")
endif()
foreach(text IN LISTS expected)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks \"${text}\"")
  endif()
endforeach()
