# What every VST3 plug-in built here shares (the fixtures of the tests and "Quorvex Kelvo FX"):
# JUCE's modules are not compiled again for it; it links kelvo_juce, the one compiled copy,
# and only the framework's VST3 client wrapper is compiled per plug-in. Symbols of the static
# libraries stay inside the module (--exclude-libs), so a plug-in's copy of the framework
# never binds to, or is bound by, the host's.
#
# JUCE 7.0.5's VST3 wrapper copies each input bus's channel map, a std::vector, on every
# process call: every plug-in built with it allocates once per block on the audio thread.
# Our plug-ins must process without allocating, so their wrapper is compiled against a copy
# of that header, generated here at configure time, in which the copy is a reference. The
# wrapper includes the header through the module path, so the copy placed first on the
# plug-in's include path replaces it; hosting code includes its own directly and keeps the
# original. A JUCE without the faulty line is used unchanged.

set(KELVO_JUCE_VST3_COMMON "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h")
set(KELVO_JUCE_FIXES "${CMAKE_BINARY_DIR}/juce_fixes")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KELVO_JUCE_VST3_COMMON}")
file(READ "${KELVO_JUCE_VST3_COMMON}" KELVO_VST3_COMMON_TEXT)
string(REPLACE "const auto mapping = map[busIndex];" "const auto& mapping = map[busIndex];"
       KELVO_VST3_COMMON_FIXED "${KELVO_VST3_COMMON_TEXT}")
if(KELVO_VST3_COMMON_FIXED STREQUAL KELVO_VST3_COMMON_TEXT)
    set(KELVO_JUCE_FIXES "")
else()
    # Written through a scratch file so that an unchanged header keeps its time stamp.
    set(KELVO_VST3_COMMON_OUT "${KELVO_JUCE_FIXES}/juce_audio_processors/format_types/juce_VST3Common.h")
    file(WRITE "${KELVO_VST3_COMMON_OUT}.new" "${KELVO_VST3_COMMON_FIXED}")
    file(COPY_FILE "${KELVO_VST3_COMMON_OUT}.new" "${KELVO_VST3_COMMON_OUT}" ONLY_IF_DIFFERENT)
    file(REMOVE "${KELVO_VST3_COMMON_OUT}.new")
endif()
unset(KELVO_VST3_COMMON_TEXT)
unset(KELVO_VST3_COMMON_FIXED)

# The wrapper itself trusts the state a host hands it. It looks for its private section at the
# end of the block and takes the section's size from the block without checking it against the
# block's own: a 23-byte block claiming 256 MiB makes it read far outside (a crash in the
# host). The section's value tree is then read by counts the bytes claim (room made for them,
# loops run to them, one level of recursion per level). Every plug-in built here therefore
# compiles a copy of the wrapper, generated here, in which the block is checked before either
# read (engine/outside/WrapperState.h): a section that does not fit is no section, and the
# block goes to the plug-in whole, as one saved without it does; a section whose value tree
# is out of bounds is not read. The copy stands in for the framework's own unit, its relative
# includes pointed at the module path. Should the framework's text change, configuring stops
# here rather than build a plug-in that a project can crash.
include(${CMAKE_CURRENT_LIST_DIR}/KelvoFrameworkText.cmake)
set(KELVO_JUCE_VST3_WRAPPER_UNIT "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(KELVO_JUCE_VST3_WRAPPER "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(KELVO_CHECKED_VST3_WRAPPER "${CMAKE_BINARY_DIR}/juce_wrapper/juce_audio_plugin_client_VST3.cpp")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${KELVO_JUCE_VST3_WRAPPER}" "${KELVO_JUCE_VST3_WRAPPER_UNIT}")

file(READ "${KELVO_JUCE_VST3_WRAPPER_UNIT}" KELVO_WRAPPER_UNIT_TEXT)
string(FIND "${KELVO_WRAPPER_UNIT_TEXT}" "#include \"VST3/juce_VST3_Wrapper.cpp\"" KELVO_WRAPPER_INCLUDE_AT)
string(REGEX MATCHALL "#include" KELVO_WRAPPER_UNIT_INCLUDES "${KELVO_WRAPPER_UNIT_TEXT}")
list(LENGTH KELVO_WRAPPER_UNIT_INCLUDES KELVO_WRAPPER_UNIT_INCLUDE_COUNT)
if(KELVO_WRAPPER_INCLUDE_AT EQUAL -1 OR NOT KELVO_WRAPPER_UNIT_INCLUDE_COUNT EQUAL 1)
    message(FATAL_ERROR "${KELVO_JUCE_VST3_WRAPPER_UNIT} is no longer just the VST3 wrapper: check it "
                        "against cmake/KelvoPluginWrapper.cmake.")
endif()

file(READ "${KELVO_JUCE_VST3_WRAPPER}" KELVO_WRAPPER_TEXT)
string(REPLACE "\r\n" "\n" KELVO_WRAPPER_TEXT "${KELVO_WRAPPER_TEXT}")
string(REPLACE "#include \"../utility/" "#include \"juce_audio_plugin_client/utility/" KELVO_WRAPPER_TEXT "${KELVO_WRAPPER_TEXT}")
string(FIND "${KELVO_WRAPPER_TEXT}" "#include \"../" KELVO_WRAPPER_RELATIVE_AT)
if(NOT KELVO_WRAPPER_RELATIVE_AT EQUAL -1)
    message(FATAL_ERROR "The framework's VST3 wrapper includes a file relative to its folder that "
                        "cmake/KelvoPluginWrapper.cmake does not point at the module path.")
endif()
kelvo_replace_once("${KELVO_JUCE_VST3_WRAPPER}" KELVO_WRAPPER_TEXT
    "String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),\n                          CharPointer_UTF8 (buffer + size));\n\n            if (magic == kJucePrivateDataIdentifier)"
    "if (::kelvo::endsWithPrivateSection (buffer, (size_t) size, kJucePrivateDataIdentifier))")
kelvo_replace_once("${KELVO_JUCE_VST3_WRAPPER}" KELVO_WRAPPER_TEXT
    "                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));"
    "                if (! ::kelvo::withinValueTreeBounds (data, static_cast<size_t> (sizeInBytes), ::kelvo::kPrivateSectionBounds))\n                    return;\n\n                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));")
# What the size check vouches for: the wrapper reads the size where the check did, and takes
# the section and its leading 8 bytes off the block's end.
kelvo_require_once("${KELVO_JUCE_VST3_WRAPPER}" KELVO_WRAPPER_TEXT
    "buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),")
kelvo_require_once("${KELVO_JUCE_VST3_WRAPPER}" KELVO_WRAPPER_TEXT
    "size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);")

string(CONCAT KELVO_WRAPPER_TEXT
    "// Generated by cmake/KelvoPluginWrapper.cmake from ${KELVO_JUCE_VST3_WRAPPER}: do not edit.\n"
    "#include \"WrapperState.h\"\n\n"
    "${KELVO_WRAPPER_TEXT}")
kelvo_write_generated("${KELVO_CHECKED_VST3_WRAPPER}" "${KELVO_WRAPPER_TEXT}")
unset(KELVO_WRAPPER_UNIT_TEXT)
unset(KELVO_WRAPPER_TEXT)

# kelvo_vst3_plugin(target): for a target made by juce_add_plugin with FORMATS VST3: the
# corrected wrapper header, the checked wrapper, kelvo_juce, hidden static symbols and our
# warning settings.
function(kelvo_vst3_plugin target)
    if(KELVO_JUCE_FIXES)
        target_include_directories(${target} BEFORE PRIVATE ${KELVO_JUCE_FIXES})
    endif()
    # The checked wrapper in place of the framework's unit, and the checks it calls.
    set_source_files_properties("${KELVO_JUCE_VST3_WRAPPER_UNIT}" TARGET_DIRECTORY ${target}_VST3
                                PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target}_VST3 PRIVATE "${KELVO_CHECKED_VST3_WRAPPER}")
    target_link_libraries(${target} PRIVATE kelvo_outside)
    target_compile_definitions(${target} PUBLIC JUCE_VST3_CAN_REPLACE_VST2=0)
    target_link_libraries(${target} PRIVATE kelvo_juce)
    target_link_options(${target}_VST3 PRIVATE "-Wl,--exclude-libs,ALL")
    # The wrapper's own sources are compiled here: the framework's GCC 12 false positive
    # (see KelvoJuce.cmake) is silenced for them as for the framework's library.
    kelvo_strict_warnings(${target})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
        target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    endif()
endfunction()
