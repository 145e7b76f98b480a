// Writing a whole buffer: through a scripted call that takes as little, or fails as, the
// script says, and through real descriptors.

#include "WriteAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using kelvo::WriteEnd;

namespace
{
    /** One call of the scripted writer: what it returns, and errno when that is -1. kRest
        takes every byte it is offered. */
    struct Call
    {
        ssize_t result;
        int error = 0;
    };
    constexpr ssize_t kRest = 1 << 30;

    const char* endName (WriteEnd end)
    {
        return end == WriteEnd::all ? "all" : end == WriteEnd::noRoom ? "noRoom" : "failed";
    }
}

TEST (WriteAll, EachCallTakesWhatItTookAndTheLoopEndsAsTheCallsSay)
{
    const std::string text = "0123456789abcdef";
    struct Case
    {
        const char* what;
        std::vector<Call> calls;
        WriteEnd end;
        size_t taken;     // bytes taken when the loop ends
        int error;        // errno once it ends, where it did not take all
    };
    const Case cases[] {
        { "one call takes it all", { { kRest } }, WriteEnd::all, 16, 0 },
        { "short writes go on from where each stopped", { { 3 }, { 1 }, { 5 }, { kRest } }, WriteEnd::all, 16, 0 },
        { "an interrupted call is made again", { { -1, EINTR }, { 4 }, { -1, EINTR }, { -1, EINTR }, { kRest } },
          WriteEnd::all, 16, 0 },
        { "no room stops with the rest left", { { 5 }, { -1, EAGAIN } }, WriteEnd::noRoom, 5, EAGAIN },
        { "an error ends it", { { 4 }, { -1, EPIPE } }, WriteEnd::failed, 4, EPIPE },
        { "an error after an interruption ends it", { { -1, EINTR }, { -1, EBADF } }, WriteEnd::failed, 0, EBADF },
        { "a call that takes nothing ends it, errno 0", { { 7 }, { 0 } }, WriteEnd::failed, 7, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::string got;
        size_t made = 0;
        const auto writeSome = [&] (const char* bytes, size_t size) -> ssize_t
        {
            if (made == c.calls.size())
            {
                ADD_FAILURE() << "a call beyond the script";
                errno = EIO;
                return -1;
            }
            const Call call = c.calls[made++];
            if (call.result < 0)
            {
                errno = call.error;
                return -1;
            }
            const size_t took = std::min (size, (size_t) call.result);
            got.append (bytes, took);
            return (ssize_t) took;
        };

        const char* bytes = text.data();
        size_t size = text.size();
        errno = ENOTTY; // stale: a call that takes nothing must not leave it standing
        const WriteEnd end = kelvo::writeAllThrough (bytes, size, writeSome);
        const int error = errno;

        EXPECT_STREQ (endName (end), endName (c.end));
        EXPECT_EQ (made, c.calls.size()) << "every scripted call made, and no other";
        EXPECT_EQ (got, text.substr (0, c.taken)) << "each byte once, in order";
        EXPECT_EQ (bytes, text.data() + c.taken);
        EXPECT_EQ (size, text.size() - c.taken);
        EXPECT_EQ (end == WriteEnd::all ? 0 : error, c.error);
    }
}

TEST (WriteAll, AfterNoRoomTheSameBytesAndSizeWriteOnFromWhereItStopped)
{
    const std::string text = "request line\n";
    std::string got;
    bool room = false;
    const auto writeSome = [&] (const char* bytes, size_t size) -> ssize_t
    {
        if (! room)
        {
            errno = EAGAIN;
            return -1;
        }
        got.append (bytes, std::min<size_t> (size, 3));
        room = got.size() % 2 == 0; // room for one more piece, then none
        return (ssize_t) std::min<size_t> (size, 3);
    };

    const char* bytes = text.data();
    size_t size = text.size();
    int rounds = 0;
    while (kelvo::writeAllThrough (bytes, size, writeSome) == WriteEnd::noRoom)
    {
        room = true; // as a caller that waited for room
        ASSERT_LT (++rounds, 20);
    }
    EXPECT_EQ (got, text);
    EXPECT_EQ (size, 0u);
}

TEST (WriteAll, ADescriptorGetsEveryByteOrSaysWhyNot)
{
    // A reader that has gone must give an error, not a signal that ends the process, as the
    // serve loop and the document writer have it.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ (::sigaction (SIGPIPE, &ignore, &previous), 0);

    // More than a pipe holds, so that the reader must take part of it before the rest fits.
    std::string text;
    for (int i = 0; text.size() < (1u << 20) + 3; ++i)
        text += std::to_string (i) + ",";

    {
        SCOPED_TRACE ("a reader that takes everything");
        int ends[2];
        ASSERT_EQ (::pipe2 (ends, O_CLOEXEC), 0);
        std::string read;
        std::thread reader ([&]
        {
            char piece[4096];
            for (ssize_t got; (got = ::read (ends[0], piece, sizeof (piece))) != 0;)
                if (got > 0)
                    read.append (piece, (size_t) got);
                else if (errno != EINTR)
                    break;
        });
        EXPECT_TRUE (kelvo::writeAll (ends[1], text.data(), text.size()));
        ::close (ends[1]);
        reader.join();
        ::close (ends[0]);
        EXPECT_TRUE (read == text) << read.size() << " of " << text.size() << " bytes arrived";
    }

    struct Case { const char* what; bool closeReader; int error; };
    const Case cases[] {
        { "a full non-blocking pipe", false, EAGAIN },
        { "a reader that has gone", true, EPIPE },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int ends[2];
        ASSERT_EQ (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK), 0);
        if (c.closeReader)
            ::close (ends[0]);
        EXPECT_FALSE (kelvo::writeAll (ends[1], text.data(), text.size()));
        EXPECT_EQ (errno, c.error);
        ::close (ends[1]);
        if (! c.closeReader)
            ::close (ends[0]);
    }

    ::sigaction (SIGPIPE, &previous, nullptr);
}
