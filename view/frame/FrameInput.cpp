#include "FrameInput.h"

namespace kelvo::ui
{

FrameInput takeFrameInput (const juce::Component& view)
{
    JUCE_ASSERT_MESSAGE_THREAD
    return { view.getWidth(), view.getHeight(), view.getMouseXYRelative(), juce::Time::getMillisecondCounterHiRes() };
}

} // namespace kelvo::ui
