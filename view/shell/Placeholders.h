#pragma once

#include "FrameContent.h"
#include "Frame.h"

/** Plain stand-ins for the top bar, the chain panel, the status line and the result tabs,
    drawn until their own drawings are wired into the frame. They draw from the frame's State
    only and push the hits the top bar will push (the nine tabs, the language and, while no
    job runs, the Measure button), so that the window can already be driven. */
namespace kelvo::ui::placeholder
{

void drawTop (Frame& f);
void drawPanel (Frame& f);
void drawStatus (Frame& f);

/** The plot area of `view` (in plot-area coordinates): its title and, per target, what the
    result holds. */
void drawTab (Frame& plot, TabView view);

/** One line saying which measurement groups a result holds ("sweep 1024, tones 3, ..."). */
juce::String resultSummary (const ChainResult& r);

} // namespace kelvo::ui::placeholder
