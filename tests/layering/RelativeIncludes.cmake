# cmake -DROOT=<repository> -P RelativeIncludes.cmake: fails when a library's file includes a path
# that climbs out of its folder ("../"), which would pass by the include trees.
file(GLOB_RECURSE files ${ROOT}/core/*.h ${ROOT}/core/*.cpp ${ROOT}/deps/*.h ${ROOT}/deps/*.cpp
  ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/shell/*.h ${ROOT}/shell/*.cpp
  ${ROOT}/bridge/*.h ${ROOT}/bridge/*.cpp ${ROOT}/update/*.h ${ROOT}/update/*.cpp
  ${ROOT}/ui/*.h ${ROOT}/ui/*.cpp)
set(found 0)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${ROOT} ${file})
    message("${name}: ${line}")
    set(found 1)
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "includes that climb out of their folder")
endif()
