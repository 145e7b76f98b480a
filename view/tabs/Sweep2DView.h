#pragma once

#include "Frame.h"
#include "Sweep2DImages.h"

namespace kelvo::ui
{

/** The harmonics tab's 2-D sweep sub-view (tab 1, harmView 1): the 2-D sweep of one chain
    (A-B in A-B mode, else the State's viewChain) as a heat map, time from left to right and
    frequency on a log scale from bottom to top, so that harmonics show as lines above the
    fundamental's sweep and aliasing as lines folding down from Nyquist. With the pointer over
    the plot a cursor reads the time and the swept frequency of the column under it. Its
    header holds the sub-view selector (Act::HarmView), outside A-B mode the chain selector
    (Act::Chain), the range selector 80, 120, 160 dB (Act::SweepRange) and the level and
    channel controls; a readout of the chain and range and a hint stand at its right.

    The heat map comes from `images`, which keeps one image per result the frame's State
    holds and makes it only when a result is first shown or the range changes. `f` is the
    plot area's frame, drawn in its own coordinates. With no result, or one without a usable
    2-D sweep, it draws the empty picture and the header. Render thread only, with the
    canvas's OpenGL context current. */
void drawSweep2D (Frame& f, Sweep2DImages& images);

} // namespace kelvo::ui
