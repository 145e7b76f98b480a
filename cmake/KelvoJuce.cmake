# JUCE's modules are compiled once, into one position-independent static library that
# KelvoCli, the tests and the fixtures all link. Every target that links it sees the same
# JUCE options, so their headers and the compiled modules always agree.
# The OpenGL module is here too, for the plug-in's view: it is one object in this archive that
# only a program using an OpenGL context pulls in, and the toolchain links shared libraries
# only as needed, so KelvoCli neither contains it nor loads libGL.
# JUCE_STANDALONE_APPLICATION is left to each target: no module reads it, and the fixture
# plug-ins define it their own way.

add_library(kelvo_juce STATIC)
target_link_libraries(kelvo_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_opengl
        juce::juce_audio_basics
        juce::juce_audio_processors
        # Debian's juce_graphics uses the system's PNG and JPEG libraries; JUCE's own targets
        # get them from juce_add_*, so this library must name them for its consumers.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

target_compile_definitions(kelvo_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_VST=0
        JUCE_PLUGINHOST_AU=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# GCC 12 reports a dangling pointer inside juce_ListenerList.h wherever a listener list is
# iterated: the iterator's address is stored and removed again before the function returns,
# which the warning cannot see. It is the framework's code, not ours: silenced here only.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    target_compile_options(kelvo_juce PRIVATE -Wno-dangling-pointer)
endif()

# Re-export what the modules need from their consumers: include paths, the module-available
# definitions and the system libraries JUCE links. The include paths are system paths for
# the consumers, so that the framework's headers never count against our warnings.
target_include_directories(kelvo_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:kelvo_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(kelvo_juce INTERFACE
    $<TARGET_PROPERTY:kelvo_juce,COMPILE_DEFINITIONS>)
set_target_properties(kelvo_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
