#include "Commands.h"
#include "Options.h"
#include "RequestLines.h"
#include "WriteAll.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

/*  KelvoCli serve: one request line in, one reply line out, until the input ends.

    A request is the argument list of a command line, its fields separated by tabs; only
    "measure" is served. The reply is "ok" or "err " and the reason. Replies go to the
    standard output the process was started with; everything else the process prints
    (console reports, plug-ins' own chatter) goes to standard error, so that nothing but
    replies ever reaches the client. Chains opened by one request stay in the open-chain
    cache for the next.
*/
namespace kelvo::cli
{

namespace
{
    /** The fields of a request: split at every tab, no quoting, no trimming; consecutive tabs
        give empty fields and an empty line gives none. */
    juce::StringArray requestFields (const std::string& line)
    {
        juce::StringArray fields;
        if (line.empty())
            return fields;

        size_t start = 0;
        for (;;)
        {
            const size_t tab = line.find ('\t', start);
            const size_t end = tab == std::string::npos ? line.size() : tab;
            fields.add (juce::String::fromUTF8 (line.data() + start, (int) (end - start)));
            if (tab == std::string::npos)
                return fields;
            start = tab + 1;
        }
    }

    /** Runs one request and returns its reply, without the line feed. */
    juce::String answer (const juce::StringArray& fields)
    {
        gLastError.clear();

        if (fields.isEmpty() || fields[0] != tool::command::kMeasure)
        {
            gLastError = utf8 ("неизвестное задание");
            std::fflush (stdout);
            return tool::reply::kErrPrefix + gLastError;
        }

        MeasureRequest request;
        const int status = readMeasureRequest (readCommandLine (fields), request) ? measure (request) : kExitFailed;

        // The request's console report is out before its reply.
        std::fflush (stdout);

        if (status == kExitOk)
            return tool::reply::kOk;

        return tool::reply::kErrPrefix + (gLastError.isNotEmpty() ? gLastError : utf8 ("ошибка"));
    }

    /** The reply to a line longer than kMaxRequestBytes, which was skipped unread. */
    juce::String tooLongReply()
    {
        gLastError = utf8 ("запрос длиннее ") + juce::String ((juce::int64) kMaxRequestBytes) + utf8 (" байт");
        return tool::reply::kErrPrefix + gLastError;
    }
}

int serve()
{
    // Nothing printed so far may end up among the replies.
    std::fflush (stdout);

    // The reply channel: the standard output we were started with, moved above the three
    // standard descriptors and closed on exec, so that nothing a hosted plug-in starts holds
    // the client's channel open. Standard output then becomes standard error.
    const int replies = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (replies < 0 || ::dup2 (STDERR_FILENO, STDOUT_FILENO) < 0)
    {
        std::fprintf (stderr, "serve: %s\n", std::strerror (errno));
        if (replies >= 0)
            ::close (replies);
        return kExitFailed;
    }

    // A client that closes its end must end the loop through a failed write, not kill the
    // process before the cached plug-ins are closed.
    std::signal (SIGPIPE, SIG_IGN);

    // Read in bounded pieces: a line of any length costs at most kMaxRequestBytes, and one
    // beyond that is answered as such and skipped to its line feed, in step with the client.
    RequestLines requests (STDIN_FILENO);
    std::string line;
    for (RequestLines::Line got; (got = requests.next (line)) != RequestLines::Line::end;)
    {
        const juce::String reply = (got == RequestLines::Line::tooLong ? tooLongReply() : answer (requestFields (line))) + "\n";
        // Plain unbuffered writes; one that fails or takes nothing means the client has gone.
        if (! kelvo::writeAll (replies, reply.toRawUTF8(), reply.getNumBytesAsUTF8()))
            break;

        // The request's buffers, kept for reuse while it ran (main()), go back to the system.
        malloc_trim (0);
    }

    ::close (replies);
    return kExitOk;
}

} // namespace kelvo::cli
