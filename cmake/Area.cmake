# reef_area(NAME DIR [DEPS ...] [EXCLUDE path ...])
# Collects every .cpp/.c below DIR into the static library NAME. Paths under EXCLUDE
# (relative to the source root) belong to another area.
function(reef_area name dir)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  foreach(_ex IN LISTS A_EXCLUDE)
    list(FILTER _src EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${_ex}")
  endforeach()
  if(_src)
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${REEF_INCLUDE_ROOTS})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${REEF_INCLUDE_ROOTS})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# reef_test(AREA [DEPS ...]): tests/AREA/*.cpp become the test executable test_AREA.
function(reef_test area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${area} ${_src})
  target_link_libraries(test_${area} PRIVATE ${area} testsupport ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${area} COMMAND test_${area} --gtest_brief=1)
  set_tests_properties(${area} PROPERTIES TIMEOUT 300
    ENVIRONMENT "REEF_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${area};REEF_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
