# Where an installed Cofferix keeps its files (GNU install directories), and the install rules of
# its programs and private libraries. Every rule belongs to the component `cofferix`, the one the
# Debian package holds (packaging/).
#
# The program, its mount helper, its login launcher, the file managers' helper and the project's
# shared libraries live together in one private folder, <libdir>/cofferix: the program finds the
# mount helper and the file managers' helper beside itself, the launcher finds the program beside
# itself, and each file finds the libraries through an RPATH relative to itself ($ORIGIN), never
# the build tree. bin/Cofferix and bin/cofferix-convert are links to the programs there.
include(GNUInstallDirs)

# On Debian the private folder is lib/<multiarch triplet>/cofferix whatever the prefix (it is the
# libdir only for /usr): the libraries there are no system libraries, and the package then needs
# no ldconfig calls.
set(private_libdir ${CMAKE_INSTALL_LIBDIR})
if(private_libdir STREQUAL "lib" AND CMAKE_LIBRARY_ARCHITECTURE)
  set(private_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(COFFERIX_INSTALL_PRIVATEDIR ${private_libdir}/cofferix)
unset(private_libdir)
set(COFFERIX_INSTALL_COMPONENT cofferix)

# cofferix_install_programs(<executable target>...): into the private folder, finding the
# libraries beside them.
function(cofferix_install_programs)
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${COFFERIX_INSTALL_PRIVATEDIR}
          COMPONENT ${COFFERIX_INSTALL_COMPONENT})
endfunction()

# cofferix_install_libraries(<shared library target>...): into the private folder, not
# executable, finding each other beside them.
function(cofferix_install_libraries)
  set_target_properties(${ARGN} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${ARGN} LIBRARY DESTINATION ${COFFERIX_INSTALL_PRIVATEDIR}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT ${COFFERIX_INSTALL_COMPONENT})
endfunction()

# cofferix_install_command(<name> <program file>): bin/<name>, a relative link to the program of
# that file name in the private folder.
function(cofferix_install_command name program)
  file(RELATIVE_PATH to_private /${CMAKE_INSTALL_BINDIR} /${COFFERIX_INSTALL_PRIVATEDIR})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/command-links)
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${to_private}/${program} ${folder}/${name} SYMBOLIC)
  install(FILES ${folder}/${name} DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT ${COFFERIX_INSTALL_COMPONENT})
endfunction()

# Where the test package_contents leaves the package it built, for the tests that install it
# (fixture cofferix_package).
set(COFFERIX_TEST_PACKAGE_DIR ${CMAKE_BINARY_DIR}/packaging/tests/package)

# The cases of a test program (gtest names matching <regex>) that install the package the test
# package_contents built: the package's folder is compiled in as CX_TEST_PACKAGE_DIR and those
# cases need the fixture cofferix_package beside <fixture>..., the ones the program's cases
# already need (CTest sets the whole list at once).
# cofferix_tests_use_package(<test target> <regex> [<fixture>...])
function(cofferix_tests_use_package name regex)
  target_compile_definitions(${name} PRIVATE CX_TEST_PACKAGE_DIR="${COFFERIX_TEST_PACKAGE_DIR}")
  set(fixtures ${ARGN} cofferix_package)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_package.cmake)
  file(WRITE ${file}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES [==[${regex}]==])\n"
    "    set_tests_properties(\"\${test}\" PROPERTIES FIXTURES_REQUIRED \"${fixtures}\")\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
