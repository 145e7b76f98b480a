/*
 * Passes the serve child's standard error on to the host's, at most kConsoleBytesPerRequest bytes
 * per request, dropping the rest with one note; startRequest resets the allowance, drain reads
 * what is waiting.
 */
#include "ConsoleRelay.h"

#include "ChildProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kelvo::ui
{

bool ConsoleRelay::open (int& childEnd)
{
    // Closing first drains and releases any earlier pipe, so a reopen never leaks its read end.
    close();
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return false;
    // Non-blocking, so drain returns once nothing is waiting instead of holding the thread.
    if (! posix::setNonBlocking (ends[0]))
    {
        ::close (ends[0]);
        ::close (ends[1]);
        return false;
    }
    readEnd = ends[0];
    childEnd = ends[1];
    return true;
}

void ConsoleRelay::startRequest()
{
    passed = 0;
    cut = false;
}

void ConsoleRelay::drain()
{
    // At the end of the stream the child's end is closed: nothing more comes.
    posix::readWaiting (readEnd, [this] (const char* bytes, size_t size) { pass (bytes, size); });
}

void ConsoleRelay::close()
{
    drain();
    posix::closeDescriptor (readEnd);
}

void ConsoleRelay::pass (const char* bytes, size_t size)
{
    // With passed 65000 of 65536, allowed is 536: a 4096-byte piece passes 536 and drops 3560.
    const size_t allowed = passed < kConsoleBytesPerRequest ? kConsoleBytesPerRequest - passed : 0;
    const size_t now = size < allowed ? size : allowed;
    if (now > 0)
    {
        posix::writeWithoutWaiting (STDERR_FILENO, bytes, now);
        passed += now;
        lineOpen = bytes[now - 1] != '\n';
    }

    if (now < size && ! cut)
    {
        cut = true;
        char note[160];
        // The leading line break keeps the note off a half-written line.
        const int length = std::snprintf (note, sizeof (note), "%sKelvoFx: вывод KelvoCli обрезан: не больше %zu байт на запрос\n",
                                          lineOpen ? "\n" : "", kConsoleBytesPerRequest);
        posix::writeWithoutWaiting (STDERR_FILENO, note, (size_t) length);
        lineOpen = false;
    }
}

} // namespace kelvo::ui
