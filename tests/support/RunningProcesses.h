#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace kelvo::test
{

/** True when some process of this machine runs with `text` in its command line (a path only a
    test's own child names: a file in its private folder). A zombie's command line is empty: a
    child that ended is not found, reaped or not. */
inline bool anyProcessNaming (const juce::String& text)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (! entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;
        // Read to its end (the system gives such files no size); the arguments are separated
        // by zero bytes.
        std::ifstream file (entry.getFile().getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        std::string arguments ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        std::replace (arguments.begin(), arguments.end(), '\0', ' ');
        if (arguments.find (text.toStdString()) != std::string::npos)
            return true;
    }
    return false;
}

/** Waits until some process runs naming `text` (anyProcessNaming), at most 60 s. */
inline bool waitForProcessNaming (const juce::String& text)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! anyProcessNaming (text))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

} // namespace kelvo::test
