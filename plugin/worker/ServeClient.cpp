#include "ServeClient.h"

#include "ChildProcess.h"
#include "ToolProtocol.h"
#include "Utf8Text.h"
#include "WriteAll.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelvo::ui
{

namespace
{
    const char* const kNotFound = "KelvoCli not found";
    const char* const kConnectionLost = "KelvoCli: connection lost";
    const char* const kCrashed = "KelvoCli crashed";
    const char* const kCancelled = "cancelled";
    const char* const kTimeout = "timeout";
    const char* const kUnsendable = "KelvoCli: an argument holds a tab or a line break";
    const char* const kReplyTooLong = "KelvoCli: reply too long";

    /** A field that would split the request line, or end it early, if sent as it is. */
    bool breaksTheLine (const juce::String& field)
    {
        return field.containsAnyOf ("\t\n");
    }
}

ServeClient::ServeClient (ToolSettings settings) : tool (std::move (settings)) {}

ServeClient::~ServeClient() { stop(); }

bool ServeClient::timedOut (juce::uint32 startMs) const
{
    // Unsigned difference: right across the counter's wrap-around.
    return juce::Time::getMillisecondCounter() - startMs > tool.replyLimitMs;
}

bool ServeClient::run (const juce::StringArray& args, const juce::File& outFile, juce::String& error,
                       const std::function<bool()>& shouldStop)
{
    juce::StringArray fields (args);
    fields.add (kelvo::tool::option::kOut + outFile.getFullPathName());
    for (const auto& field : fields)
        if (breaksTheLine (field))
        {
            error = kUnsendable;
            return false;
        }

    // Bytes that arrived since the last reply belong to no request of ours: left in place
    // they would be taken for this request's reply. A child that has ended cannot answer,
    // however long a process it started keeps the connection open.
    if (pid > 0 && (outOfStep() || posix::hasEnded (pid)))
        stop();

    if (pid <= 0 && ! start())
    {
        error = kNotFound;
        return false;
    }
    console.startRequest();
    console.drain();

    const std::string line = (fields.joinIntoString ("\t") + "\n").toStdString();
    const juce::uint32 startMs = juce::Time::getMillisecondCounter();

    switch (sendAll (line, startMs, shouldStop))
    {
        case Sent::all:       break;
        case Sent::failed:    stop(); error = kConnectionLost; return false;
        case Sent::cancelled: stop(); error = kCancelled; return false;
        case Sent::timedOut:  stop(); error = kTimeout; return false;
    }

    size_t scanned = 0;  // bytes of `buffer` already known to hold no line break
    for (;;)
    {
        if (const auto end = buffer.find ('\n', scanned); end != std::string::npos)
        {
            const juce::String reply = utf8WithReplacements (buffer.data(), end).trimEnd();
            buffer.erase (0, end + 1);
            if (reply == kelvo::tool::reply::kOk)
                return true;

            // The child stays: it answered, so it is still in step with us.
            error = reply.fromFirstOccurrenceOf (kelvo::tool::reply::kErrPrefix, false, false);
            return false;
        }
        scanned = buffer.size();

        // No reply is anywhere near this long; a child that keeps writing without a line
        // break would otherwise cost memory without end.
        if (buffer.size() > kMaxReplyBytes)
        {
            stop();
            error = kReplyTooLong;
            return false;
        }

        if (shouldStop() || timedOut (startMs))
        {
            stop();
            error = shouldStop() ? kCancelled : kTimeout;
            return false;
        }

        switch (receive (tool.stepMs))
        {
            case Received::bytes:   continue;
            case Received::nothing: break;
            case Received::closed:  stop(); error = kCrashed; return false;
        }

        // Nothing came within the step. A child that ended has answered all it ever will: what
        // it wrote before it ended is taken first, then it counts as crashed, even when a
        // process it started still holds the connection open.
        if (posix::hasEnded (pid))
        {
            while (buffer.size() <= kMaxReplyBytes && receive (0) == Received::bytes)
            {
            }
            if (buffer.find ('\n', scanned) != std::string::npos)
                continue;
            stop();
            error = kCrashed;
            return false;
        }
    }
}

short ServeClient::waitFor (short events, int waitMs)
{
    // The child's console output is taken as it comes, so that it never waits on a full pipe
    // while we wait for it.
    pollfd p[2] { { fd, events, 0 }, { console.descriptor(), POLLIN, 0 } };
    const nfds_t count = console.descriptor() >= 0 ? 2 : 1;
    if (::poll (p, count, waitMs) <= 0)
        return 0;
    if (count == 2 && p[1].revents != 0)
        console.drain();
    return p[0].revents;
}

ServeClient::Received ServeClient::receive (int waitMs)
{
    if (waitFor (POLLIN, waitMs) == 0)
        return Received::nothing;

    char piece[4096];
    for (;;)
    {
        const ssize_t received = ::recv (fd, piece, sizeof (piece), 0);
        if (received > 0)
        {
            buffer.append (piece, (size_t) received);
            return Received::bytes;
        }
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Received::nothing;
        return Received::closed;
    }
}

ServeClient::Sent ServeClient::sendAll (const std::string& line, juce::uint32 startMs,
                                        const std::function<bool()>& shouldStop)
{
    // MSG_NOSIGNAL: a dead child gives an error here, never a SIGPIPE to the host.
    const auto sendSome = [this] (const char* bytes, size_t size) { return ::send (fd, bytes, size, MSG_NOSIGNAL); };
    const char* rest = line.data();
    size_t left = line.size();
    for (;;)
    {
        switch (kelvo::writeAllThrough (rest, left, sendSome))
        {
            case WriteEnd::all: return Sent::all;
            case WriteEnd::failed: return Sent::failed;
            case WriteEnd::noRoom: break;
        }
        // The child is not reading: wait for room as for a reply, stoppable.
        if (shouldStop())
            return Sent::cancelled;
        if (timedOut (startMs))
            return Sent::timedOut;
        waitFor (POLLOUT, tool.stepMs);
    }
}

bool ServeClient::outOfStep()
{
    if (! buffer.empty())
        return true;

    // Readable now means unasked-for bytes or a hang-up; either way this child cannot be
    // trusted with the next request.
    return (posix::pollOne (fd, POLLIN, 0) & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool ServeClient::start()
{
    int pair[2];
    if (::socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;

    int parentEnd = pair[0], childEnd = pair[1], errorEnd = -1;

    // Non-blocking, so that no send or receive can hold the worker beyond a stop request.
    const bool usable = posix::setNonBlocking (parentEnd) && console.open (errorEnd);
    const pid_t child = usable ? posix::spawnChild (tool.program, { kelvo::tool::command::kServe },
                                                    { childEnd, childEnd, errorEnd })
                               : -1;
    posix::closeDescriptor (childEnd);
    posix::closeDescriptor (errorEnd);

    if (child <= 0)
    {
        posix::closeDescriptor (parentEnd);
        console.close();
        pid = -1;
        return false;
    }

    fd = parentEnd;
    pid = child;
    buffer.clear();
    return true;
}

void ServeClient::stop()
{
    posix::closeDescriptor (fd);
    if (pid > 0)
        posix::killAndReap (pid);
    // What the child said last (a crash's report, say) is passed on like the rest.
    console.close();
    pid = -1;
    // Nothing the old child sent may be read as a reply of the next one.
    buffer.clear();
}

} // namespace kelvo::ui
