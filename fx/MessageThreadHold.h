#pragma once

#include <juce_events/juce_events.h>

namespace kelvo::ui
{

/** Holds the message thread still, as the framework's message manager lock does, but waits
    for it a bounded time: a host's thread that saves or loads the session while the message
    thread waits for that very host would otherwise wait for ever.

    On the message thread, or a thread that holds its lock already, it is held at once. From
    another thread the wait is at most the time given; isHeld() says whether it was got, and
    the lock is let go when the object goes. Makes a short-lived watch thread: not for the
    audio thread.
*/
class MessageThreadHold
{
public:
    explicit MessageThreadHold (int timeoutMs);
    ~MessageThreadHold();

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

    bool isHeld() const noexcept { return held; }

private:
    juce::MessageManager::Lock lock;
    bool held = false;
};

} // namespace kelvo::ui
