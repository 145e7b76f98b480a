#include "Session.h"

namespace kelvo::ui
{

Session::Session (ToolSettings tool, juce::File temporaryFolder)
    : worker (std::move (tool), std::move (temporaryFolder))
{
}

// The worker goes first (members are destroyed in reverse): it stops its thread and its
// serve child while the lock and the State still exist.
Session::~Session() = default;

State Session::snapshot() const
{
    const juce::ScopedLock guard (lock);
    return static_cast<const State&> (*this);
}

Slot Session::refSlot (int n)
{
    Slot slot;
    slot.path = kBuiltin;
    slot.ref = n;
    slot.label = refLabel (n);
    return slot;
}

void Session::startMeasure()
{
}

} // namespace kelvo::ui
