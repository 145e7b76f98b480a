/*
 * Snapshots the component's size and pointer for the render thread.
 */
#include "FrameInput.h"

namespace kelvo::ui
{

FrameInput takeFrameInput (const juce::Component& view, double nowMs)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return { view.getWidth(), view.getHeight(), view.getMouseXYRelative(), nowMs };
}

} // namespace kelvo::ui
