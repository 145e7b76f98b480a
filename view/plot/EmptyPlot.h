#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The message of an empty tab. The generic "nothing measured" text (tr "empty") becomes the
    hint to add a plug-in when no chain has an active slot, the live-waiting text when live
    re-measurement is on, and the press-Measure text otherwise; any other text stays. */
juce::String emptyMessage (const State& st, const juce::String& text);

/** The whole picture of a tab with nothing to plot: the standard plot rectangle with its
    background and outline, and the message (emptyMessage) centred in the plot band. */
void drawEmpty (Frame& f, const juce::String& text);

} // namespace kelvo::ui
