# ravu_library(<target> [DEPENDS <targets>...]): one static library made of every source file
# in the calling folder, with its headers reachable from the repository root ("core/...").
function(ravu_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  # -Wno-dangling-pointer: g++ 12 misreads the framework's listener-list iterator.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-dangling-pointer)
endfunction()

# ravu_test(<name> DEPENDS <targets>... [SOURCES <files>...]): one test program of every
# *_test.cpp / *Test.cpp in the calling folder (or the given files), registered with CTest.
function(ravu_test name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES;PROPERTIES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RAVU_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${ARG_PROPERTIES})
endfunction()
