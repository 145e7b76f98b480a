#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** `text` with every letter in lower case, Cyrillic and other scripts included, whatever
    locale the host program runs the process in. The framework's own lower-casing follows
    the process's locale, and under the default "C" locale it leaves every letter outside
    ASCII alone, so a search typed as "эталон" would not find "Эталон". */
juce::String lowerCase (const juce::String& text);

} // namespace kelvo::ui
