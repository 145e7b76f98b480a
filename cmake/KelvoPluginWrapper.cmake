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

# kelvo_vst3_plugin(target): for a target made by juce_add_plugin with FORMATS VST3: the
# corrected wrapper header, kelvo_juce, hidden static symbols and our warning settings.
function(kelvo_vst3_plugin target)
    if(KELVO_JUCE_FIXES)
        target_include_directories(${target} BEFORE PRIVATE ${KELVO_JUCE_FIXES})
    endif()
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
