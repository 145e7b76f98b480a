#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The scope tab (tab 6): one test waveform before and after chain A and chain B, or A-B.
    The State's scopeView picks the view: two periods of the input (grey) and of each chain's
    output against time in ms (0, and any value but 1); or each chain's output against its
    input over one period of the sine on a square plot with the 1:1 line (1). The waveform
    (wave, time view only) and the test frequency (scopeFreq) pick the record; a line above
    the plot tells by how many samples each chain's latency was removed. Its header holds the
    view switch, the waveform switch (time view), the frequency switch, the legend and the
    level and channel controls, whose hits it pushes (Act::ScopeView, Act::Wave,
    Act::ScopeFreq, Act::LegendA, Act::LegendB, Act::LegendDiff, Act::Level, Act::Channel).

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. In A-B mode
    (f.diff) the frame's result A is the A-B result and result B is not read. With no chain
    to show it draws the empty picture and the header. Render thread only; reads nothing but
    the frame. */
void drawScope (Frame& f);

} // namespace kelvo::ui
