#include "LinkOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace kelvo::ui
{
namespace
{

bool isRefusedCharacter (juce::juce_wchar c)
{
    if (c <= 0x20 || c >= 0x7f)
        return true;   // whitespace, control characters, anything not ASCII
    return juce::String ("\"'`\\$<>{}|^").containsChar (c);
}

bool isDigits (const juce::String& text)
{
    return text.containsOnly ("0123456789");
}

/** The openers started and not yet reaped. An opener may run as long as the browser it
    starts, so nobody waits for it; each launch collects those that have ended since. */
std::mutex openersLock;
std::vector<pid_t> openers;

void reapEndedOpeners()
{
    const std::lock_guard<std::mutex> lock (openersLock);
    for (auto it = openers.begin(); it != openers.end();)
    {
        int status = 0;
        // Ended, or already collected by a host that reaps every child.
        if (::waitpid (*it, &status, WNOHANG) != 0)
            it = openers.erase (it);
        else
            ++it;
    }
}

} // namespace

bool isSafeLink (const juce::String& url)
{
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (isRefusedCharacter (*p))
            return false;

    juce::String rest;
    if (url.startsWithIgnoreCase ("https://"))
        rest = url.substring (8);
    else if (url.startsWithIgnoreCase ("http://"))
        rest = url.substring (7);
    else
        return false;

    // The authority ends at the path, the query or the fragment; a user part before the
    // last "@" is not the host.
    const int authorityEnd = rest.indexOfAnyOf ("/?#");
    const juce::String authority = rest.substring (0, authorityEnd < 0 ? rest.length() : authorityEnd)
                                       .fromLastOccurrenceOf ("@", false, false);

    juce::String host = authority;
    juce::String port;
    if (authority.startsWithChar ('['))
    {
        const int close = authority.indexOfChar (']');
        if (close < 0)
            return false;
        host = authority.substring (0, close + 1);
        const juce::String after = authority.substring (close + 1);
        if (after.isNotEmpty() && ! after.startsWithChar (':'))
            return false;
        port = after.substring (1);
    }
    else if (authority.containsChar (':'))
    {
        host = authority.upToFirstOccurrenceOf (":", false, false);
        port = authority.fromFirstOccurrenceOf (":", false, false);
    }

    return host.isNotEmpty() && host != "[]" && isDigits (port);
}

bool launchWithDesktopOpener (const juce::String& url)
{
    reapEndedOpeners();

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (::posix_spawn_file_actions_init (&actions) != 0)
        return false;
    if (::posix_spawnattr_init (&attributes) != 0)
    {
        ::posix_spawn_file_actions_destroy (&actions);
        return false;
    }

    // The opener gets none of the host's descriptors or signal settings and no terminal.
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    bool ready = ::posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0) == 0
              && ::posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0) == 0
              && ::posix_spawn_file_actions_addclosefrom_np (&actions, 3) == 0
              && ::posix_spawnattr_setsigmask (&attributes, &none) == 0
              && ::posix_spawnattr_setsigdefault (&attributes, &all) == 0
              && ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK
                                                              | POSIX_SPAWN_SETSIGDEF) == 0;

    pid_t pid = -1;
    if (ready)
    {
        std::string program = "xdg-open";
        std::string argument = url.toStdString();
        char* argv[] = { program.data(), argument.data(), nullptr };
        ready = ::posix_spawnp (&pid, program.c_str(), &actions, &attributes, argv, environ) == 0;
    }

    ::posix_spawnattr_destroy (&attributes);
    ::posix_spawn_file_actions_destroy (&actions);

    if (ready)
    {
        const std::lock_guard<std::mutex> lock (openersLock);
        openers.push_back (pid);
    }
    return ready;
}

LinkOpener::LinkOpener()
    : launcher (&launchWithDesktopOpener)
{
}

LinkOpener::LinkOpener (Launcher l)
    : launcher (std::move (l))
{
}

bool LinkOpener::open (const juce::String& url) const
{
    return isSafeLink (url) && launcher != nullptr && launcher (url);
}

} // namespace kelvo::ui
