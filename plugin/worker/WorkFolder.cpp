#include "WorkFolder.h"

#include "SlotCharacters.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
}

WorkFolder::~WorkFolder()
{
    const std::lock_guard<std::mutex> guard (lock);
    // Never through a link: only what this instance made goes.
    if (instance != juce::File() && whyNotPrivate (instance).isEmpty())
        instance.deleteRecursively (false);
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
        // A fresh, unique name for this instance (and its mode is 0700 from the start).
        std::string pattern = root.getChildFile ("instance-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            error = "cannot create work folder in " + root.getFullPathName() + ": " + juce::String (std::strerror (errno));
            return false;
        }
        instance = juce::File (juce::String::fromUTF8 (pattern.c_str()));
        return true;
    }

    // Made before but gone since (a cleaner of the temporary folder): the same name again.
    error = makePrivate (instance);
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
