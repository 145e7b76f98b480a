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

# The framework's child process closes the pipe it reads the child's output from twice when it
# goes: fclose of the stream it read through, which closes the pipe's descriptor, then close of
# that same number. In between, another thread may have opened a file and been given the
# number: that file is closed under it. The first window of a process runs such a child
# (gsettings, for the display scale), so opening the plug-in's window could close one of the
# host's files, or a file the library scan is reading. kelvo_juce therefore compiles a copy of
# the core module's unit, generated here, in which the teardown closes the pipe once: through
# the stream when output was read, else by its number. The unit's own includes point at the
# module path, except the one that now finds the mended copy of the POSIX code beside it.
# Should the framework's text change, configuring stops here.
include(${CMAKE_CURRENT_LIST_DIR}/KelvoFrameworkText.cmake)
set(KELVO_JUCE_CORE_UNIT "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
set(KELVO_JUCE_POSIX_CODE "${JUCE_MODULES_DIR}/juce_core/native/juce_posix_SharedCode.h")
set(KELVO_CHECKED_CORE_DIR "${CMAKE_BINARY_DIR}/juce_core_checked")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${KELVO_JUCE_CORE_UNIT}" "${KELVO_JUCE_POSIX_CODE}")

file(READ "${KELVO_JUCE_POSIX_CODE}" KELVO_POSIX_CODE_TEXT)
string(REPLACE "\r\n" "\n" KELVO_POSIX_CODE_TEXT "${KELVO_POSIX_CODE_TEXT}")
# What the mend relies on: the stream is made from the pipe's descriptor, so closing the
# stream closes the descriptor.
kelvo_require_once("${KELVO_JUCE_POSIX_CODE}" KELVO_POSIX_CODE_TEXT
    "readHandle = fdopen (pipeHandle, \"r\");")
kelvo_replace_once("${KELVO_JUCE_POSIX_CODE}" KELVO_POSIX_CODE_TEXT
    "        if (readHandle != nullptr)\n            fclose (readHandle);\n\n        if (pipeHandle != 0)\n            close (pipeHandle);"
    "        // Closing the stream closes the pipe's descriptor: closing its number once more could\n        // close a file another thread has been given that number for since.\n        if (readHandle != nullptr)\n            fclose (readHandle);\n        else if (pipeHandle != 0)\n            close (pipeHandle);")
string(CONCAT KELVO_POSIX_CODE_TEXT
    "// Generated by cmake/KelvoJuce.cmake from ${KELVO_JUCE_POSIX_CODE}: do not edit.\n"
    "${KELVO_POSIX_CODE_TEXT}")
kelvo_write_generated("${KELVO_CHECKED_CORE_DIR}/juce_posix_SharedCode.h" "${KELVO_POSIX_CODE_TEXT}")

file(READ "${KELVO_JUCE_CORE_UNIT}" KELVO_CORE_UNIT_TEXT)
string(REPLACE "\r\n" "\n" KELVO_CORE_UNIT_TEXT "${KELVO_CORE_UNIT_TEXT}")
kelvo_require_once("${KELVO_JUCE_CORE_UNIT}" KELVO_CORE_UNIT_TEXT "#include \"native/juce_posix_SharedCode.h\"")
string(REPLACE "#include \"" "#include \"juce_core/" KELVO_CORE_UNIT_TEXT "${KELVO_CORE_UNIT_TEXT}")
string(REPLACE "#include \"juce_core/native/juce_posix_SharedCode.h\"" "#include \"juce_posix_SharedCode.h\""
       KELVO_CORE_UNIT_TEXT "${KELVO_CORE_UNIT_TEXT}")
string(CONCAT KELVO_CORE_UNIT_TEXT
    "// Generated by cmake/KelvoJuce.cmake from ${KELVO_JUCE_CORE_UNIT}: do not edit.\n"
    "${KELVO_CORE_UNIT_TEXT}")
kelvo_write_generated("${KELVO_CHECKED_CORE_DIR}/juce_core.cpp" "${KELVO_CORE_UNIT_TEXT}")
unset(KELVO_POSIX_CODE_TEXT)
unset(KELVO_CORE_UNIT_TEXT)

set_source_files_properties("${KELVO_JUCE_CORE_UNIT}" TARGET_DIRECTORY kelvo_juce PROPERTIES HEADER_FILE_ONLY ON)
target_sources(kelvo_juce PRIVATE "${KELVO_CHECKED_CORE_DIR}/juce_core.cpp")
