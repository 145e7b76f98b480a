#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvo::test
{

/** The ids of the processes of this machine that run with `text` in their command line (a
    path only a test's own child names: a file in its private folder). A zombie's command line
    is empty: a child that ended is not found, reaped or not. */
inline std::vector<int> processesNaming (const juce::String& text)
{
    std::vector<int> found;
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
            found.push_back (entry.getFile().getFileName().getIntValue());
    }
    return found;
}

/** True when some process runs naming `text` (processesNaming). */
inline bool anyProcessNaming (const juce::String& text)
{
    return ! processesNaming (text).empty();
}

/** Waits until no process runs naming `text` (processesNaming), at most `ms`; false when one
    still does. */
inline bool waitUntilNoProcessNaming (const juce::String& text, juce::uint32 ms = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + ms;
    while (anyProcessNaming (text))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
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
