#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The failures the State shows for chains A and B (State::failures; in A-B mode the A-B
    result's in A's place), each as the status line writes it ("A: KelvoCli crashed"), joined
    by a middle dot; empty when neither failed. */
juce::String shownFailures (const State& st);

/** The message of an empty tab. The generic "nothing measured" text (tr "empty") becomes the
    hint to add a plug-in when no chain has an active slot, the failures (shownFailures) when
    a chain's last job failed and its configuration has not changed since, the live-waiting
    text when live re-measurement is on, and the press-Measure text otherwise; any other
    text stays. */
juce::String emptyMessage (const State& st, const juce::String& text);

/** The whole picture of a tab with nothing to plot: the standard plot rectangle with its
    background and outline, and the message (emptyMessage) centred in the plot band. */
void drawEmpty (Frame& f, const juce::String& text);

} // namespace kelvo::ui
