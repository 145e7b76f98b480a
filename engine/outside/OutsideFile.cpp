#include "OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo
{

namespace
{
    /** Closes the descriptor however the read ends. */
    struct Descriptor
    {
        explicit Descriptor (int d) : fd (d) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;
        int fd;
    };

    OutsideFile outcome (OutsideFile::Outcome o, juce::int64 size = 0)
    {
        OutsideFile f;
        f.outcome = o;
        f.size = size;
        return f;
    }

    bool tooLarge (const struct stat& info, size_t limit)
    {
        return info.st_size < 0 || (juce::uint64) info.st_size > (juce::uint64) limit;
    }
}

OutsideFile readOutsideFile (const juce::File& file, size_t limit, Links links)
{
    const juce::String fullPath = file.getFullPathName();
    const char* path = fullPath.toRawUTF8();
    const bool follow = links == Links::follow;

    // Looked at before it is opened: a device is never opened at all.
    struct stat named {};
    if ((follow ? ::stat (path, &named) : ::lstat (path, &named)) != 0)
        return outcome (errno == ENOENT ? OutsideFile::missing : OutsideFile::unreadable);
    if (! S_ISREG (named.st_mode))
        return outcome (OutsideFile::notRegular);
    if (tooLarge (named, limit))
        return outcome (OutsideFile::tooLarge, (juce::int64) named.st_size);

    const Descriptor d (::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (d.fd < 0)
    {
        if (errno == ENOENT)
            return outcome (OutsideFile::missing);
        // O_NOFOLLOW reports a link that appeared meanwhile as ELOOP.
        return outcome (errno == ELOOP ? OutsideFile::notRegular : OutsideFile::unreadable);
    }

    struct stat opened {};
    if (::fstat (d.fd, &opened) != 0)
        return outcome (OutsideFile::unreadable);
    if (! S_ISREG (opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return outcome (OutsideFile::notRegular);
    if (tooLarge (opened, limit))
        return outcome (OutsideFile::tooLarge, (juce::int64) opened.st_size);

    // One byte beyond the limit tells a file that grew past it from one that fits exactly.
    // A file the system reports as empty but that has content (as under /proc) grows the
    // buffer as it is read.
    OutsideFile result;
    std::string& bytes = result.bytes;
    bytes.resize ((size_t) opened.st_size + 1);
    size_t got = 0;
    while (got < bytes.size())
    {
        const ssize_t n = ::read (d.fd, bytes.data() + got, bytes.size() - got);
        if (n > 0)
        {
            got += (size_t) n;
            if (got == bytes.size() && got <= limit)
                bytes.resize (juce::jmin (bytes.size() * 2, limit + 1));
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        return outcome (OutsideFile::unreadable);
    }

    if (got > limit)
        return outcome (OutsideFile::tooLarge, (juce::int64) got);

    bytes.resize (got);
    result.outcome = OutsideFile::read;
    return result;
}

} // namespace kelvo
