#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The IMD tab (tab 3): the SMPTE intermodulation of chain A, chain B or A-B. The State's
    imdView picks the view: IMD over the two-tone test level, one curve per chain with its
    below-limit stretches marked and a cursor reading both chains at one level (0, and any
    value but 1); or the zoomed spectrum around the high tone of the chain viewChain, with the
    tone and its sidebands as stems and a cursor on one sideband (1). Both views end with the
    single SMPTE measurement of each chain at the header's right. Its header holds the view
    switch, the legend (curve view) or the chain switch (spectrum view), and the level and
    channel controls, whose hits it pushes (Act::ImdView, Act::LegendA, Act::LegendB,
    Act::LegendDiff or Act::Chain, Act::Level, Act::Channel).

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. In A-B mode
    (f.diff) the frame's result A is the A-B result and result B is not read. With no IMD data
    to show it draws the empty picture and the header. Render thread only; reads nothing but
    the frame. */
void drawImd (Frame& f);

} // namespace kelvo::ui
