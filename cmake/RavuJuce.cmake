# The JUCE modules in four static libraries, each module compiled exactly once, so every library
# of ours links only the sets it uses. JUCE's own module targets are never linked: each brings
# the sources of all its dependencies along, which would compile a module into every set above
# it. Debian's JUCE carries no third-party codecs: they come from the system.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

pkg_check_modules(RAVU_JUCE_CORE_LIBS REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(RAVU_JUCE_AUDIO_LIBS REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg alsa)
pkg_check_modules(RAVU_JUCE_GUI_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg freetype2)
# JUCE opens libjack at run time: only its headers are needed to build.
pkg_check_modules(RAVU_JACK REQUIRED jack)

# The one set of settings every module and every file that includes a module is compiled with.
add_library(ravu_juce_config INTERFACE)
target_compile_definitions(ravu_juce_config INTERFACE
  JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
  JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_ZLIB_CODE=0
  JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0
  JUCE_USE_FLAC=1 JUCE_USE_OGGVORBIS=1
  JUCE_JACK=1 JUCE_ALSA=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1 JUCE_MODAL_LOOPS_PERMITTED=0)
target_include_directories(ravu_juce_config SYSTEM INTERFACE ${RAVU_JACK_INCLUDE_DIRS})
target_link_libraries(ravu_juce_config INTERFACE
  juce::juce_recommended_config_flags juce::juce_recommended_lto_flags)

# The sources of a module, from a copy in the build folder when cmake/patches holds a patch of
# ours named for the module (the patch's reason at its top). A patch changes only the module's own
# sources, never a header, so every other file still includes the installed headers unchanged.
function(ravu_juce_module_sources module out)
  get_target_property(sources juce::${module} INTERFACE_SOURCES)
  set(patch ${PROJECT_SOURCE_DIR}/cmake/patches/${module}.patch)
  if(EXISTS ${patch})
    get_target_property(base juce::${module} INTERFACE_JUCE_MODULE_PATH)
    set(copy ${CMAKE_BINARY_DIR}/juce-patched)
    file(SHA256 ${patch} hash)
    set(stamp ${copy}/${module}.stamp)
    if(EXISTS ${stamp})
      file(READ ${stamp} applied)
    endif()
    if(NOT applied STREQUAL hash)
      file(REMOVE_RECURSE ${copy}/${module})
      file(COPY ${base}/${module} DESTINATION ${copy})
      execute_process(COMMAND patch --batch --quiet -p1 -d ${copy}/${module} -i ${patch}
        RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "${patch} does not apply to ${base}/${module}")
      endif()
      file(WRITE ${stamp} ${hash})
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch})
    list(TRANSFORM sources REPLACE "^${base}/" "${copy}/")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# ravu_juce_modules(<target> MODULES <juce modules>... [DEPENDS <sets>...] [LIBS <libraries>...]
# [WHEN_LINKED]): one static library of the modules' own sources with their usage requirements
# (include paths, JUCE_MODULE_AVAILABLE_* and system libraries), minus the other modules they
# name, which come from the DEPENDS sets instead. A WHEN_LINKED set is compiled only once
# something links it; sanitizer and fuzz builds treat every set so.
function(ravu_juce_modules target)
  cmake_parse_arguments(ARG "WHEN_LINKED" "" "MODULES;DEPENDS;LIBS" ${ARGN})
  add_library(${target} STATIC)
  if(RAVU_SANITIZE OR ARG_WHEN_LINKED)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  get_property(all_modules GLOBAL PROPERTY _juce_module_names)
  list(JOIN all_modules "|" module_names)
  set(module_pattern "^(juce::)?(${module_names})$")
  foreach(module IN LISTS ARG_MODULES)
    ravu_juce_module_sources(${module} sources)
    get_target_property(includes juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    get_target_property(definitions juce::${module} INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(libraries juce::${module} INTERFACE_LINK_LIBRARIES)
    list(FILTER libraries EXCLUDE REGEX "${module_pattern}")
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} SYSTEM PUBLIC ${includes})
    target_compile_definitions(${target} PUBLIC ${definitions})
    target_link_libraries(${target} PUBLIC ${libraries})
  endforeach()
  target_link_libraries(${target} PUBLIC ravu_juce_config ${ARG_DEPENDS} ${ARG_LIBS})
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES
    VISIBILITY_INLINES_HIDDEN ON C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  if(CCACHE_PROGRAM)
    # juce_core stamps __DATE__ and __TIME__ (Time::getCompilationDate, which nothing here
    # reads); without this sloppiness ccache would compile that largest unit afresh every time.
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=time_macros;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

ravu_juce_modules(ravu_juce_core
  MODULES juce_core juce_events juce_data_structures juce_cryptography
  LIBS PkgConfig::RAVU_JUCE_CORE_LIBS)
ravu_juce_modules(ravu_juce_audio
  MODULES juce_audio_basics juce_audio_formats juce_audio_devices
  DEPENDS ravu_juce_core LIBS PkgConfig::RAVU_JUCE_AUDIO_LIBS)
# The name other JACK clients see; read only inside the framework's JACK device.
target_compile_definitions(ravu_juce_audio PRIVATE "JUCE_JACK_CLIENT_NAME=\"Ravu\"")
# Nothing draws yet: the GUI and plug-in sets wait for their first user.
ravu_juce_modules(ravu_juce_gui
  MODULES juce_graphics juce_gui_basics juce_gui_extra
  DEPENDS ravu_juce_core LIBS PkgConfig::RAVU_JUCE_GUI_LIBS WHEN_LINKED)
ravu_juce_modules(ravu_juce_plugin
  MODULES juce_audio_processors juce_audio_utils
  DEPENDS ravu_juce_audio ravu_juce_gui WHEN_LINKED)
