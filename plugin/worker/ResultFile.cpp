#include "ResultFile.h"

#include "DocumentGuard.h"
#include "Utf8Text.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::ui
{

namespace
{
    const char* const kNotRegular = "result file not a regular file";
    const char* const kUnreadable = "result file unreadable";

    juce::String tooLarge (juce::int64 bytes)
    {
        return "result file too large (" + juce::String (bytes) + " bytes)";
    }

    /** Closes the descriptor however the read ends. */
    struct Descriptor
    {
        explicit Descriptor (int d) : fd (d) {}
        ~Descriptor() { if (fd >= 0) ::close (fd); }
        Descriptor (const Descriptor&) = delete;
        Descriptor& operator= (const Descriptor&) = delete;
        int fd;
    };
}

std::optional<JobOutcome> readResultFile (const juce::File& file)
{
    const Descriptor d (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (d.fd < 0)
    {
        if (errno == ENOENT)
            return std::nullopt;
        // O_NOFOLLOW reports a symbolic link as ELOOP.
        return JobOutcome { false, errno == ELOOP ? kNotRegular : kUnreadable };
    }

    struct stat info {};
    if (::fstat (d.fd, &info) != 0)
        return JobOutcome { false, kUnreadable };
    if (! S_ISREG (info.st_mode))
        return JobOutcome { false, kNotRegular };
    if (info.st_size < 0 || (juce::uint64) info.st_size > kMaxDocumentBytes)
        return JobOutcome { false, tooLarge ((juce::int64) info.st_size) };

    // One byte beyond the limit tells a file that grew past it from one that fits exactly.
    std::string text ((size_t) info.st_size + 1, '\0');
    size_t got = 0;
    while (got < text.size())
    {
        const ssize_t n = ::read (d.fd, text.data() + got, text.size() - got);
        if (n > 0)
        {
            got += (size_t) n;
            if (got == text.size() && got <= kMaxDocumentBytes)
                text.resize (juce::jmin (text.size() * 2, kMaxDocumentBytes + 1));
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        return JobOutcome { false, kUnreadable };
    }

    if (got > kMaxDocumentBytes)
        return JobOutcome { false, tooLarge ((juce::int64) got) };
    return JobOutcome { true, utf8WithReplacements (text.data(), got) };
}

} // namespace kelvo::ui
