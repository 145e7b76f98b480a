#include "JsonWriting.h"
#include "Options.h"
#include "UserPath.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    juce::String writeAll (int fd, const void* data, size_t size)
    {
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction (SIGPIPE, &ignore, &previous);

        juce::String failed;
        for (size_t done = 0; done < size && failed.isEmpty();)
        {
            const ssize_t n = ::write (fd, static_cast<const char*> (data) + done, size - done);
            if (n > 0)
                done += (size_t) n;
            else if (n < 0 && errno != EINTR)
                failed = std::strerror (errno);
            else if (n == 0)
                failed = utf8 ("записано не всё");
        }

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

    /** Replaces the regular file (or makes the new one) whole: the text goes to a hidden
        temporary file beside it first, and one rename puts it in place. */
    juce::Result replaceWhole (const juce::File& file, const juce::String& path, const juce::MemoryOutputStream& bytes)
    {
        // replaceWithText itself ignores a failed write and would put a truncated file in
        // place, so the same steps are taken here with every one checked.
        const juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
        {
            // No buffer: the one write goes straight to the file and reports a short write.
            juce::FileOutputStream out (temporary.getFile(), 0);
            if (out.failedToOpen())
                return notWritten (path, out.getStatus().getErrorMessage());

            if (! out.write (bytes.getData(), bytes.getDataSize()) || out.getStatus().failed())
                return notWritten (path, out.getStatus().failed() ? out.getStatus().getErrorMessage()
                                                                  : utf8 ("записано не всё"));
        }

        // One rename puts the whole file in place at once, and refuses to put it where a
        // folder has appeared meanwhile.
        if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
            return notWritten (path, utf8 ("прежний файл не заменён"));
        return juce::Result::ok();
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
            failed = writeAll (fd, bytes.getData(), bytes.getDataSize());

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
        const juce::String failed = writeAll (standardOutputDocument.fd, bytes.getData(), bytes.getDataSize());
        return failed.isEmpty() ? juce::Result::ok() : notWritten (path, failed);
    }

    const juce::File file = userFile (path);
    const juce::String fullPath = file.getFullPathName();

    // Nothing there, or a path that fails on the way: made as a new file (which reports why
    // it cannot be).
    struct stat named {};
    if (::lstat (fullPath.toRawUTF8(), &named) != 0)
        return replaceWhole (file, path, bytes);

    // A link is kept: what it leads to is written.
    struct stat target = named;
    if (S_ISLNK (named.st_mode) && ::stat (fullPath.toRawUTF8(), &target) != 0)
        return notWritten (path, utf8 ("ссылка никуда не ведёт"));

    // A folder is never replaced by a document. (The framework's own replacing would delete
    // an empty one to make room.)
    if (S_ISDIR (target.st_mode))
        return notWritten (path, utf8 ("это папка"));

    if (S_ISREG (target.st_mode))
        return replaceWhole (S_ISLNK (named.st_mode) ? linkTarget (file) : file, path, bytes);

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
