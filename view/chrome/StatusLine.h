#pragma once

#include "Frame.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo::ui
{

/** What the status line needs besides the frame. */
struct StatusInput
{
    double nowMs = 0;         // the Session's clock now (the clock of State::lastResultMs)
    juce::String promoTitle;  // the promotional link shown at the right end; empty: none
};

/** One text of the status line, drawn left to right 20 pixels apart. */
struct StatusItem
{
    juce::String text;
    unsigned rgb = 0;
};

/** The texts of the status line, left to right, for a frame's state at `nowMs`: test level
    (not on the checks tab), channel (not on the performance and checks tabs, and only with a
    result), sample rate and block size, isolation, the running job or the last error or the
    wait for plug-ins, and a note (the detection limit on the harmonics tab, else the age of
    the result: always while live is on, for the first 600 s otherwise). The level, channel,
    rate and block are the shown result's (chain A's, else B's) when there is one. */
std::vector<StatusItem> statusItems (const State& st, double nowMs);

/** A sample rate in kHz as the status line writes it: 44.1 for 44100, otherwise the
    shortest general form (48, 88.2, 96). */
juce::String rateInKilohertz (double sampleRate);

/** Draws the status line (the bottom 26 pixels, baseline H - 9) and, when the promo title
    has room of more than 120 pixels after the last item, the link at the right end with its
    hit. Render thread; reads only the frame and `in`. */
void drawStatus (Frame& f, const StatusInput& in);

} // namespace kelvo::ui
