#include "OfflineWindow.h"
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Hosted plug-ins need the framework initialised, as in KelvoCli.
int main (int argc, char** argv)
{
    kelvo::test::keepWindowsOffline();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
