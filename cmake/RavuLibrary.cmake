# Each library's headers are reachable only through its own include tree in the build folder
# (build/include/<target>), which links to the library's source folder: a file sees the folders
# of the libraries it links and no others, so an include against the arrows fails to compile.
set(RAVU_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)

# What our own code is compiled with beyond the warnings: a call whose result says whether it
# worked is [[nodiscard]], and ignoring one is an error. The framework's and the dependencies'
# sources keep their own settings.
set(RAVU_OWN_CODE_OPTIONS -Werror=unused-result)

# ravu_library(<target> [DEPENDS <targets>...]): one static library made of every source file
# in the calling folder, with its headers reachable by their path from the repository root
# ("core/base/Json.h") for the library itself and whoever links it.
function(ravu_library target)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  ravu_link_tree(${RAVU_INCLUDE_TREES}/${target}/${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${target} PUBLIC ${RAVU_INCLUDE_TREES}/${target})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  # -Wno-dangling-pointer: g++ 12 misreads the framework's listener-list iterator.
  target_compile_options(${target} PRIVATE -Wall -Wextra ${RAVU_OWN_CODE_OPTIONS} $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)
endfunction()

# ravu_public_headers(<target> ROOT <folder> HEADERS <paths>...): the target's include tree holds
# the given headers (paths relative to ROOT, as they are included) and every header of ROOT they
# include in turn; the rest of ROOT stays private to the target. CMake reruns when one changes.
function(ravu_public_headers target)
  cmake_parse_arguments(ARG "" "ROOT" "HEADERS" ${ARGN})
  set(tree ${RAVU_INCLUDE_TREES}/${target})
  file(REMOVE_RECURSE ${tree})
  set(pending ${ARG_HEADERS})
  set(done)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST done)
      continue()
    endif()
    list(APPEND done ${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_ROOT}/${header})
    ravu_link_tree(${tree}/${header} ${ARG_ROOT}/${header})
    file(STRINGS ${ARG_ROOT}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
      if(EXISTS ${ARG_ROOT}/${included})
        list(APPEND pending ${included})
      endif()
    endforeach()
  endwhile()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${tree}>)
endfunction()

# ravu_link_tree(<link> <target path>): a symbolic link, with the folders above it.
function(ravu_link_tree link path)
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${path} ${link} SYMBOLIC)
endfunction()

# ravu_test(<name> DEPENDS <targets>... [SOURCES <files>...] [THREADED] [TSAN_OPTIONS <options>]): one
# test program of every *_test.cpp / *Test.cpp in the calling folder (or the given files),
# registered with CTest. It sees tests/ and the headers of what it links, and starts on a display
# that never exists (tests/support/NoSharedDisplay.cpp). A ThreadSanitizer build
# makes only the THREADED ones, run with the suppressions and the options given.
function(ravu_test name)
  cmake_parse_arguments(ARG "THREADED" "TSAN_OPTIONS" "DEPENDS;SOURCES;PROPERTIES" ${ARGN})
  # Under ThreadSanitizer a test of single-threaded code is declared (so that its folder's
  # settings still apply) but neither built nor run.
  set(skipped OFF)
  if(RAVU_SANITIZE MATCHES "thread" AND NOT ARG_THREADED)
    set(skipped ON)
  endif()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/support/NoSharedDisplay.cpp)
  if(skipped)
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
  else()
    add_executable(${name} ${sources})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${RAVU_OWN_CODE_OPTIONS})
  if(skipped)
    return()
  endif()
  set(suppressions)
  if(RAVU_SANITIZE MATCHES "thread")
    # Races inside GLib and libsecret (the keyring's client) are theirs, not ours.
    string(STRIP "suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp ${ARG_TSAN_OPTIONS}" options)
    set(suppressions ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${options}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RAVU_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" ${suppressions} ${ARG_PROPERTIES})
endfunction()
