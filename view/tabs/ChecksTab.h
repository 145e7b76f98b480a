#pragma once

#include "Frame.h"

namespace kelvo::ui
{

/** The checks tab (tab 8): the plug-in checks of chain A and chain B side by side on a card,
    one row per check (in the fixed order of kCheckIds) with each chain's verdict and its
    detail in a monospaced face, a summary of the verdicts in each chain's column header, and
    up to two block-time rows. A row grows with the longer of its two details. Everything is
    clipped to the card, so a narrow window shrinks and cuts texts but draws nothing outside.

    `f` is the plot area's frame (plotAreaFrame), drawn in its own coordinates; A-B is never
    shown here and the show flags do not apply. With no checks in either result it draws the
    empty picture. Pushes no hits. Render thread only; reads nothing but the frame. */
void drawChecks (Frame& f);

} // namespace kelvo::ui
