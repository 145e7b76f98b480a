#pragma once

#include <cstddef>
#include <string>
#include <vector>

/** The request lines a serving KelvoCli reads, one at a time, in bounded memory. */
namespace kelvo::cli
{

/** The longest request line served, in bytes before its line feed. The plug-in's longest
    request (two chains of six slots, each slot a plug-in's path and its state file's, the
    document's path and a handful of options) stays near a hundred kilobytes even with every
    path at the system's limit of 4096 bytes; a line ten times longer is no request of ours. */
inline constexpr size_t kMaxRequestBytes = size_t (1) << 20;

/** Reads lines from a descriptor in chunks, never holding more than `limit` bytes of a line:
    a longer one is dropped as it comes in and skipped to its line feed, so that an endless
    line costs no more memory than a long one and the next line is read in step. */
class RequestLines
{
public:
    explicit RequestLines (int descriptor, size_t limit = kMaxRequestBytes);

    enum class Line
    {
        request, // `line` holds the next request
        tooLong, // the next line was longer than the limit and has been skipped; `line` is empty
        end,     // nothing more can be read
    };

    /** The next line in `line`, without its line feed and one carriage return before it. A last
        line without a line feed counts; end of input before any byte, or a read error, is the
        end. The limit counts the bytes before the line feed, a carriage return among them. */
    Line next (std::string& line);

private:
    /** Reads the next chunk; false at the end of input or on a read error. */
    bool fill();

    int fd;
    size_t limit;
    std::vector<char> chunk;
    size_t from = 0, to = 0; // the bytes of `chunk` read and not yet taken
};

} // namespace kelvo::cli
