#pragma once

#include "Frame.h"
#include "FrameDraw.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvo::ui
{

/** What the top bar shows of the update check: whether a newer version exists, and its
    number. The caller copies it from the update checker under that checker's own lock. */
struct UpdateNotice
{
    bool available = false;
    juce::String latest;    // the newer version, e.g. "1.1.0"
};

/** The smallest size of the tab titles. */
inline constexpr float kSmallestTabTitleSize = kTextLabel;

/** Draws the top bar (y 0 to 44 across the frame) and pushes its hits in this order: the
    maker link, the update link (only with a notice), Measure (only while no job runs, that
    is while the frame's status is empty), the two language segments, the live switch and
    the tabs of the tab table. The tabs start right of the wordmark, version and notice (never left of
    the panel's edge) and end left of the live switch; their titles shrink from 13 to 11 to
    fit that room. A notice that would leave the titles too little room even at 11 is cut
    with an ellipsis (and left out when not even a character of it fits), so the titles stay
    in the bar. Should the room still be too small, the titles are clipped to it and only
    their drawn parts take presses. Render thread; reads only the frame and `update`. */
void drawTop (Frame& f, const UpdateNotice& update = {});

/** The number on the checks tab: the check rows that need attention over the frame's three
    results (a missing result counts nothing), counted as the checks tab counts them
    (verdictCounts, CheckVerdicts.h): notes and failures, a verdict the window does not know
    among the failures. */
int checkWarnings (const State& st);

/** The size of the tab titles: 13, or the first of 12.5, 12, 11.5 and 11 at which the
    titles' total width (`totalAt`, which measures it at a size) fits `available`; 11 when
    none fits. The titles begin 4 px into their room, so `available` is the room less 4. */
float tabTitleSize (float available, const std::function<float (float size)>& totalAt);

} // namespace kelvo::ui
