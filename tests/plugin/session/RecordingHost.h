#pragma once

#include "Host.h"

#include <juce_core/juce_core.h>

namespace kelvo::test
{

/** A Host that only records the rebuilds it is asked for, as "0 1 0" (chain numbers in
    order of the calls). */
class RecordingHost : public ui::Host
{
public:
    void chainChanged (int chain) override { rebuilds.add (juce::String (chain)); }
    juce::String slotStateArg (int, int, juce::String&) override { return {}; }
    void showSlotEditor (int, int) override {}
    void setPlaying (int) override {}
    juce::int64 editCount (int) override { return 0; }
    double sampleRate() override { return 48000.0; }

    juce::String calls() const { return rebuilds.joinIntoString (" "); }

    juce::StringArray rebuilds;
};

} // namespace kelvo::test
