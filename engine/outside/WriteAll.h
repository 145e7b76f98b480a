#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

/** Writing a whole buffer through calls that may each take only part of it: the one loop
    behind every write of ours that must lose no byte to a short write or to a signal (the
    serve loop's replies, the probe's answer, the lines a process says as it ends, the
    documents and settings files written whole, the plug-in's requests to its serve child and
    the console text it passes on).

    Nothing here allocates or takes a lock: a signal handler may use it with a write call that
    is itself safe there, as write(2) is. */
namespace kelvo
{

/** How writing a whole buffer ended. */
enum class WriteEnd
{
    all,     // every byte was taken
    noRoom,  // the call had no room now (EAGAIN): the rest waits for the caller
    failed   // an error, or a call that took nothing: whoever reads has gone
};

/** Writes the `size` bytes at `bytes` by calling `writeSome (bytes, size)`, a call like
    write(2) (it returns the count it took, or -1 with errno), until all are taken. A call a
    signal interrupted (EINTR) is made again. `bytes` and `size` move past what was taken, so
    after noRoom the same two continue where the write stopped. After noRoom or failed, errno
    says why: 0 when a call took nothing. */
template <typename WriteSome>
WriteEnd writeAllThrough (const char*& bytes, size_t& size, WriteSome&& writeSome)
{
    while (size > 0)
    {
        const ssize_t written = writeSome (bytes, size);
        if (written > 0)
        {
            bytes += written;
            size -= static_cast<size_t> (written);
            continue;
        }
        if (written == 0)
        {
            errno = 0;
            return WriteEnd::failed;
        }
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? WriteEnd::noRoom : WriteEnd::failed;
    }
    return WriteEnd::all;
}

/** Writes all `size` bytes at `bytes` to the descriptor `fd` with write(2), waiting where the
    descriptor waits. False when a write fails, or takes nothing, before all are written (a
    reader that closed its end, with SIGPIPE ignored; a non-blocking descriptor that is full);
    errno then says why, 0 when a write took nothing. */
bool writeAll (int fd, const char* bytes, size_t size);

} // namespace kelvo
