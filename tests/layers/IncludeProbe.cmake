# Compiles a one-line source that includes HEADER against the include folder INCLUDE_DIR and checks
# the outcome: EXPECT=compiles, or EXPECT=refused with the header reported missing.
# cmake -DNAME=... -DCOMPILER=... -DINCLUDE_DIR=... -DHEADER=... -DEXPECT=compiles|refused
#       -DWORK_DIR=... -P IncludeProbe.cmake
set(probe ${WORK_DIR}/include_probe_${NAME}.cpp)
file(WRITE ${probe} "#include ${HEADER}\n")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE_DIR} ${probe}
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" bare "${HEADER}")
if(EXPECT STREQUAL "compiles")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile against ${INCLUDE_DIR}:\n${errors}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${HEADER} compiled against ${INCLUDE_DIR}, which must not see it")
elseif(NOT errors MATCHES "${bare}: No such file")
  message(FATAL_ERROR "${HEADER} failed against ${INCLUDE_DIR} for another reason:\n${errors}")
endif()
