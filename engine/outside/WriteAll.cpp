/*
 * Binds writeAllThrough to write(2) on one descriptor, true only when every byte was taken.
 */
#include "WriteAll.h"

#include <unistd.h>

namespace kelvo
{

bool writeAll (int fd, const char* bytes, size_t size)
{
    return writeAllThrough (bytes, size, [fd] (const char* rest, size_t left) { return ::write (fd, rest, left); })
        == WriteEnd::all;
}

} // namespace kelvo
