#include "JsonWriting.h"
#include "Options.h"
#include "UserPath.h"
#include "WriteAll.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvo::cli
{

namespace
{
    /** The framework writes a BEL character inside a string as "\a", which JSON does not
        have; every other escape it writes is valid. Outside strings its text holds no
        backslash, and inside one a backslash always starts a two-character escape, so
        walking escape by escape finds exactly the BEL ones. */
    juce::String withValidEscapes (const juce::String& text)
    {
        if (! text.contains ("\\a"))
            return text;

        juce::String fixed;
        fixed.preallocateBytes (text.getNumBytesAsUTF8() + 16);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const juce::juce_wchar c = p.getAndAdvance();
            if (c != '\\' || p.isEmpty())
            {
                fixed << juce::String::charToString (c);
                continue;
            }

            const juce::juce_wchar escaped = p.getAndAdvance();
            if (escaped == 'a')
                fixed << "\\u0007";
            else
                fixed << "\\" << juce::String::charToString (escaped);
        }

        return fixed;
    }

    juce::Result notWritten (const juce::String& path, const juce::String& reason)
    {
        return juce::Result::fail (utf8 ("не записан файл ") + path + ": " + reason);
    }

    /** Standard output's own descriptor, kept aside for the document of `path` by
        keepStandardOutputForDocument(); -1 when it was not. */
    struct StandardOutputDocument
    {
        int fd = -1;
        juce::String path;
    };
    StandardOutputDocument standardOutputDocument;

    /** Writes all of `size` bytes to `fd`; an empty text when they were all written, else
        why not. A reader that went away (a closed pipe) is a failure, not a signal that ends
        the tool before it can say so. */
    juce::String writeAllOrWhyNot (int fd, const void* data, size_t size)
    {
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction (SIGPIPE, &ignore, &previous);

        juce::String failed;
        if (! kelvo::writeAll (fd, static_cast<const char*> (data), size))
            failed = errno != 0 ? juce::String (std::strerror (errno)) : utf8 ("записано не всё");

        ::sigaction (SIGPIPE, &previous, nullptr);
        return failed;
    }

    /** The file a link leads to, through every link on the way. */
    juce::File linkTarget (const juce::File& link)
    {
        char* resolved = ::realpath (link.getFullPathName().toRawUTF8(), nullptr);
        if (resolved == nullptr)
            return link;
        const juce::File target (juce::String::fromUTF8 (resolved));
        std::free (resolved);
        return target;
    }

    /** Why the regular file `replaced` describes, at `target`, may not be replaced; empty when
        it may. A file nobody may write (no write permission for anyone, 0444) is someone's
        "keep this": refused even for root, whom the system lets write anything. Otherwise
        the system's own answer for the user counts (a file of another user's, 0644, is not
        ours to replace though the folder may let us). */
    juce::String whyNotReplaceable (const struct stat& replaced, const juce::File& target)
    {
        if ((replaced.st_mode & 0222) == 0)
            return utf8 ("файл только для чтения");
        if (::access (target.getFullPathName().toRawUTF8(), W_OK) != 0)
            return std::strerror (errno);
        return {};
    }

    /** A new file in the folder `dir` with a name of its own, opened for writing; -1 with
        errno set when none could be made. The name is short (".kelvo-" and eight hex digits),
        so a document whose own name takes the system's whole limit still has a temporary
        beside it, and hidden. Made with `mode` (the process's umask applied). */
    int createTemporary (int dir, juce::String& name, mode_t mode)
    {
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            name = ".kelvo-" + juce::String::toHexString ((juce::int64) random()).paddedLeft ('0', 8);
            const int fd = ::openat (dir, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }

    /** Replaces the regular file (or makes the new one) whole: the text goes to a hidden
        temporary file in the same folder first, and one rename puts it in place, so a failure
        at any step leaves the earlier file as it was. `replaced` describes the file being
        replaced (none for a new one): the new file takes its permissions and, where the
        system lets us, its owner and group, so a private document stays private. */
    juce::Result replaceWhole (const juce::File& file, const juce::String& path, const juce::MemoryOutputStream& bytes,
                               const struct stat* replaced)
    {
        if (replaced != nullptr)
            if (const juce::String why = whyNotReplaceable (*replaced, file); why.isNotEmpty())
                return notWritten (path, why);

        // The folder is held open, so that the temporary is made, and renamed, where the file
        // is, whatever happens to the folder's path meanwhile.
        const int dir = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0)
            return notWritten (path, std::strerror (errno));

        // A new document is made as any new file is (0666 less the umask); the replacement of
        // an existing one is made private and given the old one's mode before any byte is in it.
        juce::String temporary;
        const int fd = createTemporary (dir, temporary, replaced != nullptr ? 0600 : 0666);
        if (fd < 0)
        {
            const juce::Result failed = notWritten (path, std::strerror (errno));
            ::close (dir);
            return failed;
        }

        if (replaced != nullptr)
        {
            // Another user's file keeps its owner only when we are allowed to give it (root);
            // its group, when we belong to it. Neither is worth failing over: the mode is.
            if (replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid())
                if (::fchown (fd, replaced->st_uid, replaced->st_gid) != 0)
                    (void) ::fchown (fd, (uid_t) -1, replaced->st_gid);
            (void) ::fchmod (fd, replaced->st_mode & 0777);
        }

        juce::String failed = writeAllOrWhyNot (fd, bytes.getData(), bytes.getDataSize());
        if (::close (fd) != 0 && failed.isEmpty())
            failed = std::strerror (errno);

        // One rename puts the whole file in place at once, and refuses to put it where a
        // folder has appeared meanwhile.
        if (failed.isEmpty()
            && ::renameat (dir, temporary.toRawUTF8(), dir, file.getFileName().toRawUTF8()) != 0)
            failed = replaced != nullptr ? utf8 ("прежний файл не заменён") : juce::String (std::strerror (errno));

        if (failed.isNotEmpty())
            (void) ::unlinkat (dir, temporary.toRawUTF8(), 0);
        ::close (dir);
        return failed.isEmpty() ? juce::Result::ok() : notWritten (path, failed);
    }

    /** Writes into the FIFO or character device at `file` as it is, from its start, without
        making or replacing anything. What is opened is looked at again, so a regular file
        swapped in meanwhile is not half overwritten. */
    juce::Result writeInPlace (const juce::File& file, const juce::String& path, const juce::MemoryOutputStream& bytes)
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return notWritten (path, std::strerror (errno));

        struct stat opened {};
        juce::String failed;
        if (::fstat (fd, &opened) != 0)
            failed = std::strerror (errno);
        else if (! S_ISFIFO (opened.st_mode) && ! S_ISCHR (opened.st_mode))
            failed = utf8 ("файл подменён при записи");
        else
            failed = writeAllOrWhyNot (fd, bytes.getData(), bytes.getDataSize());

        if (::close (fd) != 0 && failed.isEmpty())
            failed = std::strerror (errno);
        return failed.isEmpty() ? juce::Result::ok() : notWritten (path, failed);
    }
}

JsonObject::JsonObject() : object (new juce::DynamicObject()) {}

JsonObject& JsonObject::set (const juce::Identifier& key, const juce::var& value)
{
    object->setProperty (key, value);
    return *this;
}

juce::var arr (const std::vector<double>& values)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) values.size());

    for (const double v : values)
        list.add (std::isfinite (v) ? v : kNotMeasured);

    return juce::var (std::move (list));
}

juce::var bools (const std::vector<bool>& values)
{
    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) values.size());

    for (const bool v : values)
        list.add (v);

    return juce::var (std::move (list));
}

juce::String jsonText (const juce::var& document)
{
    return withValidEscapes (juce::JSON::toString (document, false, 15));
}

juce::Result writeJsonFile (const juce::var& document, const juce::String& path)
{
    if (path.isEmpty())
        return juce::Result::fail (utf8 ("не задан путь файла"));

    // The same bytes the framework's replaceWithText (text, false, false, "\r\n") writes.
    juce::MemoryOutputStream bytes;
    bytes.writeText (jsonText (document), false, false, "\r\n");

    if (standardOutputDocument.fd >= 0 && path == standardOutputDocument.path)
    {
        const juce::String failed = writeAllOrWhyNot (standardOutputDocument.fd, bytes.getData(), bytes.getDataSize());
        return failed.isEmpty() ? juce::Result::ok() : notWritten (path, failed);
    }

    const juce::File file = userFile (path);
    const juce::String fullPath = file.getFullPathName();

    // Nothing there, or a path that fails on the way: made as a new file (which reports why
    // it cannot be).
    struct stat named {};
    if (::lstat (fullPath.toRawUTF8(), &named) != 0)
        return replaceWhole (file, path, bytes, nullptr);

    // A link is kept: what it leads to is written.
    struct stat target = named;
    if (S_ISLNK (named.st_mode) && ::stat (fullPath.toRawUTF8(), &target) != 0)
        return notWritten (path, utf8 ("ссылка никуда не ведёт"));

    // A folder is never replaced by a document. (The framework's own replacing would delete
    // an empty one to make room.)
    if (S_ISDIR (target.st_mode))
        return notWritten (path, utf8 ("это папка"));

    if (S_ISREG (target.st_mode))
        return replaceWhole (S_ISLNK (named.st_mode) ? linkTarget (file) : file, path, bytes, &target);

    // A FIFO or a character device (/dev/null, a terminal) takes the document as it is: made
    // a regular file it would no longer be what the person who named it meant, and a device
    // node replaced breaks every other program that uses it.
    if (S_ISFIFO (target.st_mode) || S_ISCHR (target.st_mode))
        return writeInPlace (file, path, bytes);

    // A disk, a socket: nothing a document is written into.
    return notWritten (path, utf8 ("не файл, не канал и не символьное устройство"));
}

void keepStandardOutputForDocument (const juce::String& path)
{
    if (path.isEmpty())
        return;

    struct stat output {}, target {};
    if (::fstat (STDOUT_FILENO, &output) != 0
        || ::stat (userFile (path).getFullPathName().toRawUTF8(), &target) != 0
        || output.st_dev != target.st_dev || output.st_ino != target.st_ino)
        return;

    std::fflush (stdout);
    const int document = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (document < 0)
        return;
    if (::dup2 (STDERR_FILENO, STDOUT_FILENO) < 0)
    {
        ::close (document);
        return;
    }
    standardOutputDocument = { document, path };
}

} // namespace kelvo::cli
