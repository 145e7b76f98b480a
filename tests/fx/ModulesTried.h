#pragma once

#include "KelvoFx.h"
#include "MessageLoop.h"

namespace kelvo::test
{

/** True when no slot of either chain waits for its module to be tried. */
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
    return pumpUntil ([&fx] { return modulesTried (fx); });
}

} // namespace kelvo::test
