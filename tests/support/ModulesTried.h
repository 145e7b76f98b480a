#pragma once

#include "KelvoFx.h"

#include <juce_events/juce_events.h>

namespace kelvo::test
{

/** True when no slot of either chain waits for its module to be tried. Message thread. */
inline bool modulesTried (ui::KelvoFx& fx)
{
    const ui::State state = fx.session.snapshot();
    for (int chain = 0; chain < 2; ++chain)
        for (int slot = 0; slot < (int) state.chains[(size_t) chain].size(); ++slot)
            if (fx.slotFate (chain, slot) == ui::KelvoFx::SlotFate::checking)
                return false;
    return true;
}

/** The processor opens a plug-in module only once KelvoCli has tried it in a process of its
    own, off the message thread, and rebuilds the chains that waited when the verdict comes
    (on the message thread). This serves the message loop (the test's thread is the message
    thread) until no slot waits any more, at most 60 s; false when the time ran out. */
inline bool pumpUntilModulesTried (ui::KelvoFx& fx)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! modulesTried (fx))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

} // namespace kelvo::test
