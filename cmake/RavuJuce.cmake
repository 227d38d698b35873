# The JUCE modules, compiled once into one static library that the program, the tests and the
# tools share. Debian's JUCE carries no third-party codecs: they come from the system.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

pkg_check_modules(RAVU_SYSLIBS REQUIRED IMPORTED_TARGET
  flac vorbisfile vorbisenc vorbis ogg libpng libjpeg zlib freetype2 alsa)

add_library(ravu_juce STATIC)
target_link_libraries(ravu_juce
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_cryptography
    juce::juce_audio_basics juce::juce_audio_devices juce::juce_audio_formats
    juce::juce_audio_processors juce::juce_audio_utils
  PUBLIC
    juce::juce_recommended_config_flags juce::juce_recommended_lto_flags
    PkgConfig::RAVU_SYSLIBS)

target_compile_definitions(ravu_juce
  PUBLIC
    JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0
    JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0 JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0
    JUCE_USE_FLAC=1 JUCE_USE_OGGVORBIS=1 JUCE_JACK=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1 JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  INTERFACE
    $<TARGET_PROPERTY:ravu_juce,COMPILE_DEFINITIONS>)
target_include_directories(ravu_juce
  INTERFACE $<TARGET_PROPERTY:ravu_juce,INCLUDE_DIRECTORIES>)
set_target_properties(ravu_juce PROPERTIES
  POSITION_INDEPENDENT_CODE ON VISIBILITY_INLINES_HIDDEN ON C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden)
