# Shared test kit: format writers, fake peers, recording observers, fake GL, injectable clock.
file(GLOB_RECURSE _support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(testsupport STATIC ${_support})
target_include_directories(testsupport PUBLIC ${REEF_INCLUDE_ROOTS} ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(testsupport PUBLIC platform GTest::gtest)
