# Shared target settings: warnings, sanitizers and test registration.

set(COFFERIX_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread'")

if(COFFERIX_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(COFFERIX_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT COFFERIX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "COFFERIX_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The fuzzer build (clang, build-fuzz): every library with coverage for libFuzzer, ASan, UBSan.
option(COFFERIX_FUZZ "Build the libFuzzer targets under fuzz/ (clang only)" OFF)
if(COFFERIX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings per target, never directory-wide.
function(cx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# One gtest executable per library: cx_add_tests(<name> SOURCES ... LIBS ... [LABELS ...]
# [ENVIRONMENT VAR=value ...] [MAIN <target with its own main>])
# Each test case becomes its own ctest entry so the suite runs in parallel.
function(cx_add_tests name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  cx_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock ${ARG_MAIN})
  # Only properties with a value: an empty one would take the next key as its value.
  set(properties TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  if(ARG_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ${properties})
endfunction()

# The cases of a test executable talk to the one emulator that the services' test fixture starts:
# each needs that fixture and finds the emulator's info file through CX_EMULATOR_INFO (compiled
# in) and COFFERIX_EMULATOR_INFO; CX_TEST_SCRATCH is a folder of the build tree for them.
function(cx_tests_use_emulator name)
  set(info ${CMAKE_BINARY_DIR}/services/emulator/emulator.info)
  target_compile_definitions(${name} PRIVATE
    CX_EMULATOR_INFO="${info}" CX_TEST_SCRATCH="${CMAKE_CURRENT_BINARY_DIR}/scratch")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_emulator.cmake
    "set_tests_properties(\${${name}_TESTS} PROPERTIES FIXTURES_REQUIRED cx_emulator\n"
    "  ENVIRONMENT \"COFFERIX_EMULATOR_INFO=${info}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/${name}_emulator.cmake)
endfunction()
