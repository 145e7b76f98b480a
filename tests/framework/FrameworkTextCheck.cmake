# The checked edits that the mended copies of the framework's units are made with
# (cmake/KelvoFrameworkText.cmake), run as a script: cmake -DCASE=<case> -P this file.
# An edit whose text the framework holds once is made; one whose text it lacks, or holds
# twice, stops configuring with a message naming the framework's file.
include(${KELVO_CMAKE_DIR}/KelvoFrameworkText.cmake)

set(text "if (a)\n    fclose (b);\n\nclose (c);\nclose (c);\n")
if(CASE STREQUAL "once")
    kelvo_replace_once("juce_core/native/Code.h" text "    fclose (b);\n\n" "    fclose (b);\nelse\n")
    if(NOT text STREQUAL "if (a)\n    fclose (b);\nelse\nclose (c);\nclose (c);\n")
        message(FATAL_ERROR "the edit gave: ${text}")
    endif()
    message(STATUS "edited once")
elseif(CASE STREQUAL "missing")
    kelvo_replace_once("juce_core/native/Code.h" text "fclose (d);" "")
elseif(CASE STREQUAL "twice")
    kelvo_require_once("juce_core/native/Code.h" text "close (c);")
else()
    message(FATAL_ERROR "no case ${CASE}")
endif()
