/*
 * Splits a descriptor's bytes into lines through one reused chunk: next() takes bytes between
 * `from` and `to`, calling fill() only when they are used up, so bytes after one line feed wait in
 * the chunk for the next call.
 */
#include "RequestLines.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kelvo::cli
{

namespace
{
    constexpr size_t kChunkBytes = size_t (64) << 10;
}

RequestLines::RequestLines (int descriptor, size_t lineLimit) : fd (descriptor), limit (lineLimit), chunk (kChunkBytes)
{
}

bool RequestLines::fill()
{
    for (;;)
    {
        const ssize_t got = ::read (fd, chunk.data(), chunk.size());
        // A read cut short by a signal is retried rather than taken as the end.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        from = 0;
        to = (size_t) got;
        return true;
    }
}

RequestLines::Line RequestLines::next (std::string& line)
{
    line.clear();
    bool any = false, over = false;
    for (;;)
    {
        if (from == to && ! fill())
            break;
        any = true;

        const char* const start = chunk.data() + from;
        const auto* feed = static_cast<const char*> (std::memchr (start, '\n', to - from));
        const size_t taken = feed != nullptr ? (size_t) (feed - start) : to - from;
        // With a limit of 10, 8 bytes held and 5 more before the feed, 13 exceeds it, so the line
        // is dropped.
        if (! over && line.size() + taken > limit)
        {
            // The rest of this line is read only to be skipped.
            over = true;
            // Swapping with an empty string frees the capacity, which clear() would keep.
            std::string().swap (line);
        }
        if (! over)
            line.append (start, taken);

        from += taken;
        if (feed != nullptr)
        {
            ++from;
            break;
        }
    }

    // Only a failed fill before any byte leaves `any` false.
    if (! any)
        return Line::end;
    if (over)
        return Line::tooLong;
    if (! line.empty() && line.back() == '\r')
        line.pop_back();
    return Line::request;
}

} // namespace kelvo::cli
