#pragma once

#include <juce_core/juce_core.h>

/** Developer aids of the window, read from the environment. */
namespace kelvo::ui
{

/** KELVO_DEV_NOMOUSE is set: frames see no pointer (no hover effects anywhere; hit regions
    still work). Read once per process, at the first call (the first frame). */
bool devNoMouse();

/** The value of KELVO_DEV_SEARCH as UTF-8 text (the library search text a new view starts
    with), empty when it is not set. */
juce::String devSearchText();

/** The value of KELVO_DEV_MENU (the file a new view writes its popup-menu preview to),
    empty when it is not set. */
juce::String devMenuPreviewFile();

} // namespace kelvo::ui
