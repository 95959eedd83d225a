# The reader of the remote configuration's values (Qt Core and the wire records' JSON reader
# only), included by Cofferix/ in every tree: its outside documents are also read under the
# sanitizers.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)

add_library(cofferix_remoteconfig_values STATIC ${CMAKE_CURRENT_LIST_DIR}/RemoteConfigValues.cpp)
target_include_directories(cofferix_remoteconfig_values PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(cofferix_remoteconfig_values PUBLIC Qt5::Core PRIVATE cofferix_api_records)
cx_warnings(cofferix_remoteconfig_values)

cx_add_tests(cofferix_remoteconfig_values_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RemoteConfigValuesTest.cpp
  LIBS cofferix_remoteconfig_values
)
