# Unity builds compile a target's sources a batch at a time as one unit (scripts/test turns them
# on with CMAKE_UNITY_BUILD): headers are parsed, and templates instantiated, once per batch
# instead of once per file. So file-local names stay unique within a target, and a file that
# includes headers defining macros against Qt's (X11, GLib) is kept out of its unit where its
# target is defined. The targets below keep one unit per file: their files still repeat file-local
# names, or open namespaces with `using namespace` that the next file of a unit would see.
function(cx_unity_build_exceptions)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()
cx_unity_build_exceptions(
  cofferix_identity_creation_screen_tests
  cofferix_lockers_creation_tests
  cofferix_lockers_sync_tests
  cofferix_shell_app
)
