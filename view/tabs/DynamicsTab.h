#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The dynamics tab (tab 4): how a dynamics processor in chain A, chain B or A-B treats
    level. The State's dynView picks the view: the static curve, output over input level from
    -60 to +6 dBFS with the 1:1 line, a cursor reading output and gain reduction at one input
    level and a line per chain of where compression starts and its top slope (0, and any
    value but 1); or attack and release, the gain change over time while the level steps up
    and back down, with the step times marked, a cursor reading the gain change at one
    instant and each chain's attack and release times (1). Its header holds the view switch
    and the legend, and in the attack/release view the level and channel controls, whose
    hits it pushes (Act::DynView, Act::LegendA, Act::LegendB, Act::LegendDiff, Act::Level,
    Act::Channel).

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates. In A-B mode
    (f.diff) the frame's result A is the A-B result and result B is not read. With no chain
    to show it draws the empty picture and the header. Render thread only; reads nothing but
    the frame. */
void drawDynamics (Frame& f);

} // namespace kelvo::ui
