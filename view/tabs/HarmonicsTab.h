#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The harmonics tab's first sub-view (tab 1, harmView 0): for chain A and chain B, the THD
    (solid) and the aliasing (dashed) in dB re the fundamental against the test frequency,
    20 Hz to 20 kHz on a log axis, with the stretches below the detection limit marked and
    labelled, the zone from a quarter of the sample rate up (where the second harmonic lies
    above Nyquist), keys above the plot, a cursor that snaps to the measured frequencies with
    its readout, and each result's test level. Its header holds the sub-view selector
    (Act::HarmView), the legend (Act::LegendA, LegendB, LegendDiff) and the level and channel
    controls.

    `f` is the plot area's frame, drawn in its own coordinates; in A-B mode (f.diff) result A
    is the A-B result and result B is not drawn. With no THD curve in either result it draws
    the empty picture and only the sub-view selector, so that the other sub-views can still be
    chosen. Render thread only; reads nothing but the frame. */
void drawHarmonics (Frame& f);

} // namespace kelvo::ui
