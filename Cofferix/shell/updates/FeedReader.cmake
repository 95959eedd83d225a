# The reader of the update feed's record (Qt Core and the wire records' JSON reader only),
# included by Cofferix/ in every tree: its outside documents are also read under the sanitizers.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core)

add_library(cofferix_update_feed STATIC ${CMAKE_CURRENT_LIST_DIR}/UpdateItem.cpp)
target_include_directories(cofferix_update_feed PUBLIC ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(cofferix_update_feed PUBLIC Qt5::Core PRIVATE cofferix_api_records)
cx_warnings(cofferix_update_feed)

cx_add_tests(cofferix_update_feed_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/UpdateFeedTest.cpp
  LIBS cofferix_update_feed
)
