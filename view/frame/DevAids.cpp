/*
 * Reads the window's developer aids from the environment: the no-mouse flag is cached in a static
 * at the first call, the two texts are read again at every call.
 */
#include "DevAids.h"

#include <cstdlib>

namespace kelvo::ui
{

bool devNoMouse()
{
    static const bool noMouse = std::getenv ("KELVO_DEV_NOMOUSE") != nullptr;
    return noMouse;
}

juce::String devSearchText()
{
    const char* value = std::getenv ("KELVO_DEV_SEARCH");
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::String devMenuPreviewFile()
{
    const char* value = std::getenv ("KELVO_DEV_MENU");
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

} // namespace kelvo::ui
