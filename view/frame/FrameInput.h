#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo::ui
{

/** What the next frame needs of the component, taken on the message thread (the timer's
    tick) under the lock that guards the view's shared members, and read by the render thread
    under the same lock: the render thread never asks the component itself, whose state
    belongs to the message thread. */
struct FrameInput
{
    int width = 0, height = 0;  // the component's size in points
    juce::Point<int> mouse;     // the pointer relative to the component, whole points
    double nowMs = 0;           // the Session's clock when they were taken (the clock the result's
                                // time is written with): the texts that change with time (the
                                // result's age, the caret) are drawn for this moment, so a frame is
                                // a function of what it copied

    bool empty() const { return width <= 0 || height <= 0; }
};

/** Reads the component's size and the pointer position, for the moment `nowMs` read off the
    Session's clock. Message thread only. */
FrameInput takeFrameInput (const juce::Component& view, double nowMs);

} // namespace kelvo::ui
