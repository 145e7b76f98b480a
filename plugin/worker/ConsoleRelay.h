#pragma once

#include <cstddef>

namespace kelvo::ui
{

/** The serve child's standard error, passed on to the host's own a bounded amount at a time.

    KelvoCli writes its console reports there (some hundreds of bytes a request), and so do
    the plug-ins it hosts; a child that writes without end must not fill the host's log or
    disk. Each request passes on at most kConsoleBytesPerRequest bytes; what goes beyond is
    read and dropped, with one line saying so. The child never waits on a full pipe while a
    request runs: whatever it writes is read as it comes.

    Writing never holds the worker either: the host's standard error gets only what it takes
    at once (a pipe nobody reads, say, loses the text instead of stopping the worker).

    Not thread-safe: the serve client's thread alone uses it.
*/
class ConsoleRelay
{
public:
    static constexpr size_t kConsoleBytesPerRequest = 64 * 1024;

    ConsoleRelay() = default;
    ~ConsoleRelay() { close(); }

    ConsoleRelay (const ConsoleRelay&) = delete;
    ConsoleRelay& operator= (const ConsoleRelay&) = delete;

    /** Makes the pipe: its write end, for the child's standard error, in `childEnd` (the
        caller closes it once the child has it). False, and no pipe, on failure. */
    bool open (int& childEnd);

    /** The read end, to wait on; -1 when there is none (or the child closed its end). */
    int descriptor() const { return readEnd; }

    /** A new request: its allowance starts afresh. */
    void startRequest();

    /** Reads whatever is waiting now and passes on what the allowance leaves. */
    void drain();

    /** Takes what is still waiting, then closes the pipe. */
    void close();

private:
    void pass (const char* bytes, size_t size);

    int readEnd = -1;
    size_t passed = 0;       // bytes passed on for the current request
    bool cut = false;        // the current request's allowance ran out (and said so)
    bool lineOpen = false;   // the last byte passed on did not end a line
};

} // namespace kelvo::ui
