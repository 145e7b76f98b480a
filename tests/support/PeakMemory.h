#pragma once

#include <juce_core/juce_core.h>

#include <fstream>

namespace kelvo::test
{

/** The peak resident memory of this process since the last resetPeakMemory(), in bytes: what
    the system counts, whatever allocated it. */
inline juce::int64 peakMemory()
{
    const auto status = juce::File ("/proc/self/status").loadFileAsString();
    return status.fromFirstOccurrenceOf ("VmHWM:", false, false).trim().getLargeIntValue() * 1024;
}

/** Starts the peak of peakMemory() afresh from what is resident now. */
inline void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

} // namespace kelvo::test
