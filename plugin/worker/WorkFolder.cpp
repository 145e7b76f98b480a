#include "WorkFolder.h"

#include "SlotCharacters.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvo::ui
{

namespace
{
    /** Why `path` is not a private directory of this user, or an empty text when it is.
        The path itself is examined, never what a symbolic link there points to. */
    juce::String whyNotPrivate (const juce::File& path)
    {
        struct stat info {};
        if (::lstat (path.getFullPathName().toRawUTF8(), &info) != 0)
            return "work folder missing: " + path.getFullPathName();
        if (! S_ISDIR (info.st_mode))
            return "work folder is not a directory: " + path.getFullPathName();
        if (info.st_uid != ::geteuid())
            return "work folder belongs to another user: " + path.getFullPathName();
        if ((info.st_mode & 07777) != 0700)
            return "work folder is not private (mode " + juce::String::formatted ("%03o", (unsigned) (info.st_mode & 07777))
                 + "): " + path.getFullPathName();
        return {};
    }

    /** What an instance's folder is named by: this, its process's id, "-" and six characters. */
    constexpr const char* kInstancePrefix = "instance-";

    /** How deep a folder left behind is emptied: an instance's holds files only. */
    constexpr int kDeepestLeftBehind = 4;

    /** The id of the process whose instance made the folder `name`, or 0 when the name is not
        one this scheme gives. */
    pid_t ownerOf (const std::string& name)
    {
        const size_t prefix = std::strlen (kInstancePrefix);
        if (name.compare (0, prefix, kInstancePrefix) != 0)
            return 0;
        const size_t dash = name.find ('-', prefix);
        if (dash == std::string::npos || dash == prefix || dash - prefix > 9 || dash + 1 == name.size())
            return 0;
        pid_t pid = 0;
        for (size_t i = prefix; i < dash; ++i)
        {
            if (name[i] < '0' || name[i] > '9')
                return 0;
            pid = pid * 10 + (name[i] - '0');
        }
        return pid;
    }

    bool processIsGone (pid_t pid)
    {
        return ::kill (pid, 0) != 0 && errno == ESRCH;
    }

    /** The names in the directory `fd` but "." and "..". */
    std::vector<std::string> namesIn (int fd)
    {
        std::vector<std::string> names;
        const int copy = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = copy >= 0 ? ::fdopendir (copy) : nullptr;
        if (dir == nullptr)
        {
            if (copy >= 0)
                ::close (copy);
            return names;
        }
        ::rewinddir (dir);
        while (const dirent* entry = ::readdir (dir))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.emplace_back (entry->d_name);
        ::closedir (dir);
        return names;
    }

    /** Removes `name` from the directory `parent`: a directory with what it holds, `depth`
        levels down at most, anything else (a link included, never what it points to) as the
        name alone. */
    void removeEntry (int parent, const std::string& name, int depth)
    {
        struct stat info {};
        if (::fstatat (parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return;
        if (! S_ISDIR (info.st_mode))
        {
            ::unlinkat (parent, name.c_str(), 0);
            return;
        }
        if (depth <= 0)
            return;
        const int fd = ::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return;
        for (const auto& inside : namesIn (fd))
            removeEntry (fd, inside, depth - 1);
        ::close (fd);
        ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
    }

    /** The private folder opened as a directory, when it is one of this user's with mode
        0700 (never through a link); -1 otherwise. */
    int openPrivate (const juce::File& root)
    {
        const int fd = ::open (root.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (fd >= 0 && ::fstat (fd, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid()
            && (info.st_mode & 07777) == 0700)
            return fd;
        if (fd >= 0)
            ::close (fd);
        return -1;
    }

    /** Removes the folders that instances of processes gone left in the private folder `root`
        (killed or crashed, they never removed their own). A folder is removed only when its
        name carries the id of a process that no longer exists, it is a directory of this user
        (not a link), and nobody holds its lock: a process in another namespace whose id reads
        as gone here, say, still holds it. */
    void clearLeftBehind (const juce::File& root)
    {
        const int rootFd = openPrivate (root);
        if (rootFd < 0)
            return;
        for (const auto& name : namesIn (rootFd))
        {
            const pid_t owner = ownerOf (name);
            if (owner <= 0 || ! processIsGone (owner))
                continue;

            struct stat info {};
            if (::fstatat (rootFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISDIR (info.st_mode)
                || info.st_uid != ::geteuid())
                continue;
            const int fd = ::openat (rootFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                removeEntry (rootFd, name, kDeepestLeftBehind);
            ::close (fd);
        }
        ::close (rootFd);
    }

    /** Creates `path` as a directory with mode 0700 unless something holds the name already,
        then checks whatever is there. */
    juce::String makePrivate (const juce::File& path)
    {
        const char* name = path.getFullPathName().toRawUTF8();
        if (::mkdir (name, 0700) == 0)
            ::chmod (name, 0700); // the creation mask may have taken bits away
        else if (errno != EEXIST)
            return "cannot create work folder " + path.getFullPathName() + ": " + juce::String (std::strerror (errno));
        return whyNotPrivate (path);
    }
}

WorkFolder::WorkFolder (juce::File temporaryFolder)
    : root (temporaryFolder.getChildFile ("QuorvexKelvo-" + juce::String ((juce::int64) ::geteuid())))
{
    // Only a path that prepare() would take: outside it nothing is ours to touch.
    if (isSafeSlotPath (root.getFullPathName()))
        clearLeftBehind (root);
}

WorkFolder::~WorkFolder()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Never through a link: only what this instance made goes.
    if (instance != juce::File() && whyNotPrivate (instance).isEmpty())
    {
        const int rootFd = openPrivate (root);
        if (rootFd >= 0)
        {
            removeEntry (rootFd, instance.getFileName().toStdString(), kDeepestLeftBehind);
            ::close (rootFd);
        }
    }
    if (held >= 0)
        ::close (held);
}

void WorkFolder::holdInstance()
{
    if (held >= 0)
        ::close (held);
    held = ::open (instance.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (held >= 0)
        ::flock (held, LOCK_EX | LOCK_NB);
}

bool WorkFolder::prepare (juce::String& error)
{
    const std::lock_guard<std::mutex> guard (lock);

    // The folder's files go to the tool inside slot texts, whose parts "::" separates, on a
    // request line of tab-separated fields: a path holding a control character or a "::"
    // would be cut there and the rest taken for settings of someone else's choosing. The
    // path is not quoted: its control characters would reach the status line.
    const juce::String path = root.getFullPathName();
    if (! isSafeSlotPath (path))
    {
        error = "work folder path holds \"::\" or a control character";
        return false;
    }

    error = makePrivate (root);
    if (error.isNotEmpty())
        return false;

    if (instance == juce::File())
    {
        // A fresh, unique name for this instance, carrying this process's id for whoever
        // finds it left behind (and its mode is 0700 from the start).
        const juce::String name = kInstancePrefix + juce::String ((int) ::getpid()) + "-XXXXXX";
        std::string pattern = root.getChildFile (name).getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            error = "cannot create work folder in " + root.getFullPathName() + ": " + juce::String (std::strerror (errno));
            return false;
        }
        instance = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        holdInstance();
        return true;
    }

    // Made before but gone since (a cleaner of the temporary folder): the same name again.
    struct stat info {};
    const bool gone = ::lstat (instance.getFullPathName().toRawUTF8(), &info) != 0;
    error = makePrivate (instance);
    if (gone && error.isEmpty())
        holdInstance();
    return error.isEmpty();
}

juce::File WorkFolder::folder() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return instance;
}

juce::File WorkFolder::resultFile (const Job& job) const
{
    return folder().getChildFile (targetTag (job.target) + "-" + job.kind + ".json");
}

juce::File WorkFolder::stateFile (int chain, int slot) const
{
    return folder().getChildFile (juce::String::formatted ("state-%c-%d.bin", chain == 0 ? 'A' : 'B', slot));
}

} // namespace kelvo::ui
