#pragma once

#include "Slot.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvo::ui
{

/** The pointer drag in progress: a library row or a chain slot pressed and perhaps being
    carried to a chain row. A value, copied whole under the Session's lock by the input
    handlers (which write it) and by the frames (which draw the drop targets and the label
    that follows the pointer). Positions are component coordinates. */
struct Drag
{
    enum Origin : int { kNone = 0, kLibraryRow = 1, kChainSlot = 2 };

    int origin = kNone;
    Slot slot;                      // the slot being dragged
    int fromChain = -1;             // chain and slot index of a dragged chain slot; -1 otherwise
    int fromSlot = -1;
    juce::Point<float> downPos;     // pointer at the press
    juce::Point<float> pos;         // latest pointer position
    bool started = false;           // the pointer moved more than 4 px from downPos since the press

    bool operator== (const Drag& o) const
    {
        return origin == o.origin && slot == o.slot && fromChain == o.fromChain && fromSlot == o.fromSlot
            && downPos == o.downPos && pos == o.pos && started == o.started;
    }
};

/** How far the pointer must move from the press before a drag starts, in component points. */
inline constexpr float kDragThreshold = 4.0f;

} // namespace kelvo::ui
