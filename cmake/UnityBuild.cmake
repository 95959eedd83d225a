# Unity builds compile a target's sources a batch at a time as one unit (scripts/test turns them
# on with CMAKE_UNITY_BUILD): headers are parsed, and templates instantiated, once per batch
# instead of once per file. The targets below keep one unit per file, because some of their
# files define file-local helpers under the same names.
function(cx_unity_build_exceptions)
  foreach(target ${ARGN})
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()
cx_unity_build_exceptions(
  cofferix_api_records_tests
  cofferix_identity_cloudkeys
  cofferix_identity_creation_screen_tests
  cofferix_identity_creation_tests
  cofferix_identity_items
  cofferix_identity_resets
  cofferix_identity_resets_tests
  cofferix_identity_tests
  cofferix_lockers_creation_tests
  cofferix_lockers_sync_tests
  cofferix_shell_app
  cofferix_storage
  cofferix_userstore_tests
  cx_cloudstorage
  cxcore_facade
  cxcore_facade_tests
  cxcore_shared_tests
  cxcore_sync
  cxcore_vaults_v2_tests
  cxsync
  fuse_tests
  platform_reachability_tests
)
