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

# Warnings per target, never directory-wide. In a unity build a source file is an included
# file, for which GCC warns of every type that uses a type of the file's anonymous namespace.
function(cx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
                         $<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>)
endfunction()

# ThreadSanitizer sees neither the locks nor the atomics inside the system's libraries, which are
# built without it. The keychain's (libsecret over GLib's D-Bus threads, which never call our code)
# hand their own memory between their threads, which it reports as races; the calls these
# libraries make into its interceptors go unchecked. Our code stays checked on every thread. (Qt is
# not on the list: TSan follows its thread starts and wake-ups, and the cases keep their data out
# of its event queues.) Every test program of the thread-sanitizer tree carries the list.
if(COFFERIX_SANITIZE STREQUAL "thread")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/cx_tsan_suppressions.cpp CONTENT [[
// Read by ThreadSanitizer at start; made by cmake/Cofferix.cmake.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libsecret-1.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
]])
  add_library(cx_tsan_suppressions OBJECT ${CMAKE_BINARY_DIR}/cx_tsan_suppressions.cpp)
endif()

# Each sanitizer build compiles only what its run needs: the targets that the tests outside the
# `tsan` label run, and those that the `tsan` cases run. The top-level file turns the two lists
# into the targets `test_programs` and `tsan_test_programs`.
function(cx_tests_need)
  set_property(GLOBAL APPEND PROPERTY COFFERIX_TEST_PROGRAMS ${ARGN})
endfunction()
function(cx_tsan_tests_need)
  set_property(GLOBAL APPEND PROPERTY COFFERIX_TSAN_TEST_PROGRAMS ${ARGN})
endfunction()

# The test framework's headers, precompiled once for every test program that asks for no
# headers of its own (compiling them took about 7 s a program). Called by the top-level file
# once GTest is found.
function(cx_add_test_pch)
  set(source ${CMAKE_BINARY_DIR}/cx_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The test headers are precompiled with this file.\n")
  add_library(cx_test_pch OBJECT ${source})
  cx_warnings(cx_test_pch)
  target_link_libraries(cx_test_pch PRIVATE GTest::gmock)
  target_precompile_headers(cx_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# One gtest executable per library: cx_add_tests(<name> SOURCES ... LIBS ... [LABELS ...]
# [ENVIRONMENT VAR=value ...] [MAIN <target with its own main>] [PCH <header>...]
# [NOT_UNDER_SANITIZERS <why>])
# Each test case becomes its own ctest entry so the suite runs in parallel. A program with PCH
# headers precompiles them with the test framework's; the others share cx_test_pch.
function(cx_add_tests name)
  cmake_parse_arguments(ARG "" "MAIN;NOT_UNDER_SANITIZERS" "SOURCES;LIBS;LABELS;ENVIRONMENT;PCH"
                        ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN GTest::gtest_main)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  cx_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock ${ARG_MAIN}
                        $<TARGET_NAME_IF_EXISTS:cx_tsan_suppressions>)
  # Position-independent code as in the programs that link Qt, whose headers require it, so that
  # every program can use the one precompiled header (GCC refuses it under another setting).
  target_compile_options(${name} PRIVATE -fPIC)
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${ARG_PCH})
  else()
    target_precompile_headers(${name} REUSE_FROM cx_test_pch)
  endif()
  # The sanitizer builds compile what finds faults under them: the parsers of outside input, the
  # volume, the sync engine and the concurrent cases. A program that tests none of these says
  # why with NOT_UNDER_SANITIZERS and runs in the plain build only.
  if("tsan" IN_LIST ARG_LABELS)
    cx_tsan_tests_need(${name})
  elseif(NOT ARG_NOT_UNDER_SANITIZERS)
    cx_tests_need(${name})
  endif()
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

# Cases of a test program that the sanitizer run leaves out (label `nosan`, which replaces their
# labels): they still run in the plain build.
# cx_tests_not_under_sanitizers(<test target> <regex of case names> <why>)
function(cx_tests_not_under_sanitizers name regex why)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_nosan.cmake)
  file(WRITE ${file}
    "# ${why}\n"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES [==[${regex}]==])\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES LABELS nosan)\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# A case of a test program once more under its own name and the `tsan` label, for the
# thread-sanitizer run: cx_add_tsan_case(<name> PROGRAM <test target> [FILTER <gtest filter>])
function(cx_add_tsan_case name)
  cmake_parse_arguments(ARG "" "PROGRAM;FILTER" "" ${ARGN})
  if(ARG_FILTER)
    add_test(NAME ${name} COMMAND ${ARG_PROGRAM} --gtest_filter=${ARG_FILTER})
  else()
    add_test(NAME ${name} COMMAND ${ARG_PROGRAM})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS tsan TIMEOUT 300)
  cx_tsan_tests_need(${ARG_PROGRAM})
endfunction()

# Called last by the top-level file, once every folder has named what its tests need.
function(cx_add_test_program_target target property)
  get_property(programs GLOBAL PROPERTY ${property})
  add_custom_target(${target})
  if(programs)
    list(REMOVE_DUPLICATES programs)
    add_dependencies(${target} ${programs})
  endif()
endfunction()

# Every case of a test program, and the listing of its cases, runs on a private D-Bus session with
# its own unlocked gnome-keyring and fresh HOME and XDG folders under the build folder:
# cofferix_tests_use_keyring(<test target made by cx_add_tests>)
function(cofferix_tests_use_keyring target)
  set(launcher ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../Cofferix/storage/testsupport/keyring-session
               ${CMAKE_CURRENT_BINARY_DIR}/keyring-scratch)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${launcher})
  # The case listing was set up when the target was made, before it had a launcher: in its place
  # runs a copy with the launcher as the executor, made when ctest starts.
  get_property(includes DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  set(listing "")
  foreach(file IN LISTS includes)
    string(FIND "${file}" "/${target}[" at)
    if(NOT at EQUAL -1)
      set(listing ${file})
    endif()
  endforeach()
  if(NOT listing)
    message(FATAL_ERROR "cofferix_tests_use_keyring: ${target} is not a test program of cx_add_tests")
  endif()
  # In the listing's place, so that includes after it (the emulator fixture) still see its cases.
  list(FIND includes ${listing} at)
  list(REMOVE_AT includes ${at})
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${target}_keyring_listing.cmake)
  set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_keyring_include.cmake)
  file(WRITE ${wrapper}
    "file(READ [==[${listing}]==] content)\n"
    "string(REPLACE \"TEST_EXECUTOR [==[]==]\" \"TEST_EXECUTOR [==[${launcher}]==]\" content \"\${content}\")\n"
    "set(previous \"\")\n"
    "if(EXISTS [==[${copy}]==])\n"
    "  file(READ [==[${copy}]==] previous)\n"
    "endif()\n"
    "if(NOT previous STREQUAL content)\n"
    "  file(WRITE [==[${copy}]==] \"\${content}\")\n"
    "endif()\n"
    "include([==[${copy}]==])\n")
  if(at EQUAL -1 OR includes STREQUAL "")
    list(APPEND includes ${wrapper})
  else()
    list(INSERT includes ${at} ${wrapper})
  endif()
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes})
endfunction()
