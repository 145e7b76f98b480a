#include "MessageThreadHold.h"

#include <atomic>
#include <thread>

namespace kelvo::ui
{

MessageThreadHold::MessageThreadHold (int timeoutMs)
{
    if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
    {
        held = true;
        return;
    }

    // The framework's wait has no limit of its own, but gives up when aborted: a watch
    // aborts it once the time is out.
    juce::WaitableEvent settled;
    std::atomic<bool> expired { false };
    std::thread watch ([&]
    {
        if (! settled.wait (timeoutMs))
        {
            expired = true;
            lock.abort();
        }
    });

    // A try may give up early for no reason of ours; it is tried again until the time is out.
    while (! expired.load())
        if (lock.tryEnter())
        {
            held = true;
            break;
        }

    settled.signal();
    watch.join();
}

MessageThreadHold::~MessageThreadHold()
{
    if (held)
        lock.exit();
}

} // namespace kelvo::ui
