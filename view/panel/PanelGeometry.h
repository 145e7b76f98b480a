#pragma once

#include "FrameGeometry.h"

/** The lengths the panel's parts share: the chain rows and the library keep their texts and
    controls kEdgeMargin from the panel's sides, and the library's scroll bar runs down its
    right edge. */
namespace kelvo::ui
{

inline constexpr float kPanelLeft = kEdgeMargin;                    // row numbers, titles, the search box
inline constexpr float kPanelRight = kPanelWidth - kEdgeMargin;     // where right-aligned texts and controls end
inline constexpr float kPanelInnerWidth = kPanelRight - kPanelLeft; // the search box and the hint below the list

inline constexpr float kScrollBarWidth = 3;
inline constexpr float kScrollBarX = kPanelWidth - kScrollBarWidth - 2; // 2 px in from the panel's edge

} // namespace kelvo::ui
