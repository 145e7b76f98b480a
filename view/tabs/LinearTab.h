#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The linear tab (tab 0): magnitude in dB or phase in degrees of chain A, chain B or A-B
    against frequency, 20 Hz to 20 kHz on a log axis, chain A's magnitude filled down to 0 dB,
    a cursor with a readout of both quantities, and each chain's measured latency. Its header
    holds the magnitude/phase switch, the legend (A, B, A-B) and the level and channel
    controls, whose hits it pushes (Act::Magnitude, Act::Phase, Act::LegendA, Act::LegendB,
    Act::LegendDiff, Act::Level, Act::Channel).

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. In A-B mode
    (f.diff) the frame's result A is the A-B result and result B is not drawn. With no sweep
    to show it draws the empty picture (a chain has an active slot) or the flat line of what
    empty chains do to sound. Render thread only; reads nothing but the frame. */
void drawLinear (Frame& f);

} // namespace kelvo::ui
