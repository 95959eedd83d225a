# Compiles one translation unit per public header with only that header's folder added to the
# include path, then lists every file it pulled in: anything but the standard library (and the
# C library under it) and our own public headers fails the check.
get_filename_component(INCLUDE_DIR ${INCLUDE_DIR} REALPATH)
file(GLOB headers RELATIVE ${INCLUDE_DIR} ${INCLUDE_DIR}/*/*.h)
if(NOT headers)
  message(FATAL_ERROR "no public headers under ${INCLUDE_DIR}")
endif()
set(third_party "sodium|openssl|sqlite|SQLiteCpp|curl|nlohmann|spdlog|fmt/|/date/|gtest|gmock|Qt|protobuf|backward\\.hpp")
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(header IN LISTS headers)
  string(MAKE_C_IDENTIFIER ${header} name)
  set(unit ${WORK_DIR}/${name}.cpp)
  file(WRITE ${unit} "#include \"${header}\"\n#include \"${header}\"\n")
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I${INCLUDE_DIR} ${unit}
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${header} does not compile on its own:\n${errors}")
  endif()
  execute_process(
    COMMAND ${COMPILER} -std=c++20 -M -I${INCLUDE_DIR} ${unit}
    RESULT_VARIABLE result OUTPUT_VARIABLE deps ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "no dependency list for ${header}:\n${errors}")
  endif()
  string(REGEX REPLACE "[ \\\\\n]+" ";" deps "${deps}")
  foreach(dep IN LISTS deps)
    if(dep MATCHES "^${INCLUDE_DIR}/" OR dep MATCHES "^${WORK_DIR}/" OR dep MATCHES ":$" OR dep STREQUAL "")
      continue()
    endif()
    if(NOT dep MATCHES "^/usr/(include|lib/gcc)/" OR dep MATCHES "${third_party}")
      message(FATAL_ERROR "${header} pulls in ${dep}, which is not the standard library")
    endif()
  endforeach()
endforeach()
list(LENGTH headers count)
message(STATUS "${count} public headers compile with the standard library alone")
