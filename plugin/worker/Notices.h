#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace kelvo::ui
{

/** Posts callbacks to the message thread on behalf of an owner that may be destroyed before
    they are delivered.

    Every posted call shares one token with this object. close() (also run by the destructor)
    marks the token dead, waiting for a call that is running at that moment to finish; from
    then on every call still queued does nothing. A weak reference alone would not do: the
    owner could die between the check and the call.

    The owner holds one as a member, closes it first thing in its own destructor, and lets the
    posted callbacks refer to itself freely. post() may be called from any thread.
*/
class Notices
{
public:
    Notices() = default;
    ~Notices() { close(); }

    Notices (const Notices&) = delete;
    Notices& operator= (const Notices&) = delete;

    /** Queues `notice` on the message thread; it runs there unless close() came first. */
    void post (std::function<void()> notice);

    /** No notice runs after this returns; one running now is waited for (unless it is the
        caller itself, which may close its own owner). */
    void close();

private:
    struct Token
    {
        std::recursive_mutex lock;  // held while a notice runs
        bool alive = true;
    };

    std::shared_ptr<Token> token = std::make_shared<Token>();
};

} // namespace kelvo::ui
