#include "OfflineWindow.h"
#include "X11Setup.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Windows on a display: Xlib is set up as a host would before the framework starts.
int main (int argc, char** argv)
{
    kelvo::test::prepareX11();
    kelvo::test::keepWindowsOffline();
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
