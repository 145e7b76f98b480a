#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kelvo::test
{

/** The command line read from `fd`, an open /proc/<pid>/cmdline, its arguments separated by
    spaces; none when a read fails. A process may end and be reaped between the open and the
    read, and the read then fails (ESRCH): an answer like any other here, never an exception,
    as a standard stream's buffer would throw. Leaves `fd` open. */
inline std::optional<std::string> readCommandLine (int fd)
{
    // Read to its end (the system gives such files no size); the arguments are separated by
    // zero bytes.
    std::string arguments;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read (fd, buffer, sizeof (buffer));
        if (got > 0)
            arguments.append (buffer, (size_t) got);
        else if (got == 0)
            break;
        else if (errno != EINTR)
            return std::nullopt;
    }
    std::replace (arguments.begin(), arguments.end(), '\0', ' ');
    return arguments;
}

/** The command line of process `pid` (readCommandLine); none when the process is gone or its
    command line cannot be read. */
inline std::optional<std::string> commandLineOf (int pid)
{
    const std::string path = "/proc/" + std::to_string (pid) + "/cmdline";
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    auto arguments = readCommandLine (fd);
    ::close (fd);
    return arguments;
}

/** The ids of the processes of this machine that run with `text` in their command line (a
    path only a test's own child names: a file in its private folder). A zombie's command line
    is empty: a child that ended is not found, reaped or not; nor is a process that ends while
    it is looked at. */
inline std::vector<int> processesNaming (const juce::String& text)
{
    const std::string wanted = text.toStdString();
    std::vector<int> found;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const juce::String name = entry.getFile().getFileName();
        if (name.isEmpty() || ! name.containsOnly ("0123456789"))
            continue;
        const int pid = name.getIntValue();
        if (const auto arguments = commandLineOf (pid); arguments.has_value() && arguments->find (wanted) != std::string::npos)
            found.push_back (pid);
    }
    return found;
}

/** True when some process runs naming `text` (processesNaming). */
inline bool anyProcessNaming (const juce::String& text)
{
    return ! processesNaming (text).empty();
}

/** Waits until no process runs naming `text` (processesNaming), at most `ms`; false when one
    still does. */
inline bool waitUntilNoProcessNaming (const juce::String& text, juce::uint32 ms = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + ms;
    while (anyProcessNaming (text))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

/** Waits until some process runs naming `text` (anyProcessNaming), at most 60 s. */
inline bool waitForProcessNaming (const juce::String& text)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! anyProcessNaming (text))
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

} // namespace kelvo::test
