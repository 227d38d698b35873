# cmake -DROOT=<repository> -DTREE=<folder> -DGENERATOR=<generator> -P ReleaseLink.cmake: configures
# a release tree (build number 1, configure only) and fails when the program's link line names the
# fake service, the developer screens or the self-test, which only a development program carries.
file(REMOVE_RECURSE ${TREE})
# A release build refuses the development update keys: stand-ins of the right form.
string(REPEAT "1" 64 key3)
string(REPEAT "2" 64 key4)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${ROOT} -B ${TREE} -G ${GENERATOR} -DRAVU_BUILD_NUMBER=1
  -DRAVU_UPDATE_KEY_APP3=${key3} -DRAVU_UPDATE_KEY_APP4=${key4}
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the release tree did not configure")
endif()

file(STRINGS ${TREE}/build.ninja lines)
set(link "")
set(inside OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^build shell/ravu:")
    set(inside ON)
  elseif(inside AND NOT line MATCHES "^ ")
    break()
  endif()
  if(inside)
    string(APPEND link "${line}\n")
  endif()
endforeach()
if(NOT link MATCHES "libravu_ui_app\\.a")
  message(FATAL_ERROR "no link line of the program found in ${TREE}/build.ninja")
endif()

set(found OFF)
foreach(library ravu_core_fake ravu_ui_dev ravu_ui_selftest)
  if(link MATCHES "lib${library}\\.a")
    message("the release program links ${library}")
    set(found ON)
  endif()
endforeach()
file(REMOVE_RECURSE ${TREE})
if(found)
  message(FATAL_ERROR "a release program links development parts")
endif()
