#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The performance tab (tab 7): the processing cost of chain A and chain B in percent of the
    real-time budget over block sizes from 16 to 2048 samples on a log axis, the median solid
    and the 99th percentile dashed, with a cursor that snaps to a power-of-two block and reads
    both values there (at 512 while the pointer is elsewhere). Its header holds only the
    legend (Act::LegendA, Act::LegendB, Act::LegendDiff); A-B is never shown here.

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. With no shown
    chain that has cost data it draws the empty picture and the legend. Render thread only;
    reads nothing but the frame. */
void drawPerf (Frame& f);

} // namespace kelvo::ui
