#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The impulse-response tab (tab 5): how the impulse response of chain A and chain B, or of
    A-B, dies away. View 0 (decay) draws each chain's envelope (thin, translucent) and its
    broadband Schroeder curve (thick) with the chains' RT60; view 1 (octave bands) the
    Schroeder curves of up to seven octave bands of one chain (viewChain), each in its own
    grey, with a legend of their RT60 and the chain's broadband RT60. Time runs linearly from
    0 to the longest analysed length, level from -100 to +5 dB; decay points below -100 dB
    leave gaps. Its header holds the view switch (Act::IrView), then the legend in the decay
    view (Act::LegendA, Act::LegendB, Act::LegendDiff) or the chain switch in the octave view
    (Act::Chain), and the level and channel controls.

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. In A-B mode
    (f.diff) the frame's result A is the A-B result and result B is not drawn. With no IR data
    in either result it draws the empty picture and the header. Render thread only; reads
    nothing but the frame. */
void drawIr (Frame& f);

} // namespace kelvo::ui
