#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The harmonics tab's Hammerstein sub-view (tab 1, harmView 2): the magnitude of the
    Hammerstein kernels |Gn| of one chain (A-B in A-B mode, else the State's viewChain),
    order by order, in dB over frequency from 20 Hz to 20 kHz on a log axis, G1 on top in the
    chain's colour and the higher orders in ever paler greys, each named at its last point,
    the stretches below the detection limit marked, a cursor that reads every order at one
    frequency, the number of orders measured and a note on which points the measurement
    leaves out. Its header holds the sub-view selector (Act::HarmView), outside A-B mode the
    chain selector (Act::Chain) and the level and channel controls.

    `f` is the plot area's frame, drawn in its own coordinates. With no result, or one
    without orders, it draws the empty picture and the header. Render thread only; reads
    nothing but the frame. */
void drawHammer (Frame& f);

} // namespace kelvo::ui
