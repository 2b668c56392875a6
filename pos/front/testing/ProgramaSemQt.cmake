# cmake -DPROGRAMA=<file> -P ProgramaSemQt.cmake
# Fails when the program needs a Qt library, directly or through any library
# it needs (ldd follows the whole chain), or when one of them is missing, since
# ldd cannot then see what that one would bring.
if(NOT PROGRAMA OR NOT EXISTS "${PROGRAMA}")
  message(FATAL_ERROR "no program to check: '${PROGRAMA}'")
endif()
execute_process(COMMAND ldd "${PROGRAMA}" OUTPUT_VARIABLE saida ERROR_VARIABLE erro RESULT_VARIABLE codigo)
if(NOT codigo EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAMA} failed (${codigo}): ${erro}")
endif()
string(REPLACE "\n" ";" linhas "${saida}")
set(achadas)
foreach(linha IN LISTS linhas)
  if(linha MATCHES "libQt[0-9]*[A-Za-z]*\\.so" OR linha MATCHES "not found")
    string(STRIP "${linha}" linha)
    list(APPEND achadas "${linha}")
  endif()
endforeach()
if(achadas)
  list(JOIN achadas "\n  " texto)
  message(FATAL_ERROR "${PROGRAMA} needs:\n  ${texto}")
endif()
message(STATUS "${PROGRAMA}: no Qt library")
