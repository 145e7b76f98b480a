#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kelvo::ui
{

/** The spin lock that guards the audio path's set of hosted instances: one atomic word that
    is held either exclusively, by whatever changes the set or the instances (a rebuild's
    moves, prepare, release, reset, handing states over), or shared, by the audio thread while
    it plays them and by code that only reads them (their states, names and latencies).

    So reading a hosted plug-in's state for a measurement or a saved project never makes the
    audio path skip a block: plug-ins are read from the message thread while they process all
    the time in any host. Only an exclusive holder does.

    The shared try is wait-free (one atomic add, undone when an exclusive holder is there);
    the waits spin, yielding the thread after a few rounds, as the framework's spin lock
    does. Held through its scoped guards: ScopedExclusive and ScopedTryExclusive (the
    framework's scoped lock and try-lock), ScopedShared and ScopedTryShared.
*/
class SetLock
{
public:
    bool tryEnterShared() const noexcept
    {
        if ((state.fetch_add (1, std::memory_order_acquire) & kExclusive) == 0)
            return true;
        state.fetch_sub (1, std::memory_order_release);
        return false;
    }

    void enterShared() const noexcept
    {
        for (int round = 0; ! tryEnterShared(); ++round)
            pause (round);
    }

    void exitShared() const noexcept { state.fetch_sub (1, std::memory_order_release); }

    bool tryEnter() const noexcept
    {
        juce::int32 free = 0;
        return state.compare_exchange_strong (free, kExclusive, std::memory_order_acquire);
    }

    void enter() const noexcept
    {
        for (int round = 0; ! tryEnter(); ++round)
            pause (round);
    }

    void exit() const noexcept { state.fetch_sub (kExclusive, std::memory_order_release); }

    /** Holds the lock shared for as long as it lives. */
    struct ScopedShared
    {
        explicit ScopedShared (const SetLock& l) : lock (l) { lock.enterShared(); }
        ~ScopedShared() { lock.exitShared(); }
        ScopedShared (const ScopedShared&) = delete;
        ScopedShared& operator= (const ScopedShared&) = delete;
        const SetLock& lock;
    };

    /** Tries the lock shared once, when `attempt` is true, and holds it for as long as it
        lives if it got it. Wait-free: the audio thread's guard. */
    struct ScopedTryShared
    {
        ScopedTryShared (const SetLock& l, bool attempt) noexcept : lock (l), held (attempt && lock.tryEnterShared()) {}
        ~ScopedTryShared() { if (held) lock.exitShared(); }
        ScopedTryShared (const ScopedTryShared&) = delete;
        ScopedTryShared& operator= (const ScopedTryShared&) = delete;
        bool isLocked() const noexcept { return held; }
        const SetLock& lock;
        const bool held;
    };

    using ScopedExclusive = juce::GenericScopedLock<SetLock>;
    using ScopedTryExclusive = juce::GenericScopedTryLock<SetLock>;

private:
    static void pause (int round) noexcept
    {
        if (round >= 20)
            juce::Thread::yield();
    }

    static constexpr juce::int32 kExclusive = juce::int32 (1) << 30;  // far above any count of sharers
    mutable std::atomic<juce::int32> state { 0 };
};

} // namespace kelvo::ui
