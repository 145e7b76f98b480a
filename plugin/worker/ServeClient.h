#pragma once

#include "ConsoleRelay.h"
#include "ToolSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

namespace kelvo::ui
{

/** The longest reply line taken from the serve child, in bytes: "ok", or "err " and a
    message of a line. A child that writes more without a line break is out of step. */
inline constexpr size_t kMaxReplyBytes = 64 * 1024;

/** The client side of `KelvoCli serve`: one long-lived child, spoken to one request line and
    one reply line at a time over a local socket pair that is the child's standard input and
    output. Its standard error (the tool's console reports) reaches the host's through a
    ConsoleRelay, at most ConsoleRelay::kConsoleBytesPerRequest bytes a request.

    The child is started by the first request and kept, so the tool's cache of opened chains
    lives from request to request. Whenever the connection is in doubt (a time-out, a
    cancellation, a failed send, a lost connection, a reply the child was not asked for) the
    child is killed with whatever it started, reaped, and the next request starts a new one.
    A child that ends is noticed within one step, even while a process it started holds the
    connection open. An "err" reply keeps it.

    Not thread-safe: one thread (the worker's) uses it, and destroys it only after that
    thread has stopped. Only processId() may be read from any other thread meanwhile.
*/
class ServeClient
{
public:
    explicit ServeClient (ToolSettings tool = {});
    ~ServeClient();

    ServeClient (const ServeClient&) = delete;
    ServeClient& operator= (const ServeClient&) = delete;

    /** One measure request: `args`, then "--out=" and the full path of `outFile`, as one
        tab-separated line. True when the child answered "ok". Otherwise false with `error`
        set: the tool's message after "err ", "KelvoCli not found", "KelvoCli: connection
        lost", "KelvoCli crashed" (the connection ended, or the child did), "KelvoCli: reply
        too long" (more than kMaxReplyBytes without a line break), "cancelled" (when
        `shouldStop` returned true while waiting) or "timeout" (no reply within the tool's
        reply limit). An argument holding a
        tab or a line break cannot be sent as one field and is refused before anything is sent. */
    bool run (const juce::StringArray& args, const juce::File& outFile, juce::String& error,
              const std::function<bool()>& shouldStop);

    /** Starts the serve child; false when it could not be started. */
    bool start();

    /** Ends the serve child: closes the connection, kills the child's process group and reaps
        the child. Harmless when there is none. */
    void stop();

    /** The serve child's process id, -1 when there is none. Any thread: a moment's value
        while the using thread runs. */
    int processId() const { return pid.load(); }

private:
    enum class Sent { all, failed, cancelled, timedOut };
    enum class Received { bytes, nothing, closed };

    /** Waits at most `waitMs` for the child's bytes and appends what one receive gives to
        `buffer`: bytes; nothing (in time, or an interrupted wait); or the connection's end
        or an error. */
    Received receive (int waitMs);

    /** Waits at most `waitMs` for `events` on the connection, passing on the child's console
        output meanwhile; the connection's revents, or 0 when nothing happened there. */
    short waitFor (short events, int waitMs);

    /** True when the child sent something it was not asked for, or hung up, since its last
        reply: it is then out of step with us and must not answer the next request. */
    bool outOfStep();

    Sent sendAll (const std::string& line, juce::uint32 startMs, const std::function<bool()>& shouldStop);
    bool timedOut (juce::uint32 startMs) const;

    ToolSettings tool;
    std::string buffer;  // bytes received from the child and not yet consumed
    std::atomic<int> pid { -1 };  // the serve child, -1 when none; written by the using thread only
    int fd = -1;         // our end of the socket pair, -1 when none
    ConsoleRelay console; // the child's standard error
};

} // namespace kelvo::ui
