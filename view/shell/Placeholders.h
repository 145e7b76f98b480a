#pragma once

#include "FrameContent.h"
#include "Frame.h"

/** Plain stand-ins for the result tabs not drawn yet: what each target's result holds. */
namespace kelvo::ui::placeholder
{

/** The plot area of `view` (in plot-area coordinates): its title and, per target, what the
    result holds. */
void drawTab (Frame& plot, TabView view);

/** One line saying which measurement groups a result holds ("sweep 1024, tones 3, ..."). */
juce::String resultSummary (const ChainResult& r);

} // namespace kelvo::ui::placeholder
