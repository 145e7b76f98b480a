#include "ChildProcess.h"

#include "WriteAll.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvo::ui::posix
{

namespace
{
    /** Spawn-time actions and attributes, released however the spawn ends. */
    struct SpawnSetup
    {
        SpawnSetup()
        {
            posix_spawn_file_actions_init (&actions);
            posix_spawnattr_init (&attributes);
        }

        ~SpawnSetup()
        {
            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);
        }

        SpawnSetup (const SpawnSetup&) = delete;
        SpawnSetup& operator= (const SpawnSetup&) = delete;

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
    };

    /** Copies of a child's stream descriptors, each above the ones the child is given. */
    struct RaisedStreams
    {
        explicit RaisedStreams (const ChildStreams& given) : streams (given)
        {
            for (int* fd : { &streams.input, &streams.output, &streams.error, &streams.channel })
                if (*fd >= 0 && *fd <= kChannelDescriptor)
                {
                    *fd = ::fcntl (*fd, F_DUPFD_CLOEXEC, kChannelDescriptor + 1);
                    if (*fd < 0)
                        ok = false;
                    copies.push_back (*fd);
                }
        }

        ~RaisedStreams()
        {
            for (int fd : copies)
                if (fd >= 0)
                    ::close (fd);
        }

        RaisedStreams (const RaisedStreams&) = delete;
        RaisedStreams& operator= (const RaisedStreams&) = delete;

        ChildStreams streams;
        std::vector<int> copies;
        bool ok = true;
    };

    /** This process's environment without the plug-in's developer arguments: they are for
        the outermost plug-in instance alone, and a plug-in the tool hosts would apply them
        again (and, naming a measurement, start the tool again). */
    std::vector<char*> toolEnvironment()
    {
        static const char kDevArgs[] = "KELVO_DEV_ARGS=";
        std::vector<char*> variables;
        for (char** v = environ; v != nullptr && *v != nullptr; ++v)
            if (std::strncmp (*v, kDevArgs, sizeof (kDevArgs) - 1) != 0)
                variables.push_back (*v);
        variables.push_back (nullptr);
        return variables;
    }

    /** Puts `fd` on the child's standard descriptor `target`, or /dev/null there when `fd`
        is negative. */
    bool place (posix_spawn_file_actions_t& actions, int fd, int target, int nullMode)
    {
        if (fd >= 0)
            return posix_spawn_file_actions_adddup2 (&actions, fd, target) == 0;
        return posix_spawn_file_actions_addopen (&actions, target, "/dev/null", nullMode, 0) == 0;
    }
}

pid_t spawnChild (const juce::File& program, const juce::StringArray& args, const ChildStreams& given)
{
    // In a host that closed its own standard streams our descriptors may be 0 to 3, where
    // placing one stream would overwrite another: spawn from copies above them.
    RaisedStreams raised (given);
    const ChildStreams& streams = raised.streams;
    if (! raised.ok)
        return -1;

    SpawnSetup setup;
    bool ready = place (setup.actions, streams.input, STDIN_FILENO, O_RDONLY)
              && place (setup.actions, streams.output, STDOUT_FILENO, O_WRONLY)
              && (streams.error < 0 || posix_spawn_file_actions_adddup2 (&setup.actions, streams.error, STDERR_FILENO) == 0)
              && (streams.channel < 0 || posix_spawn_file_actions_adddup2 (&setup.actions, streams.channel, kChannelDescriptor) == 0)
              // Nothing else of the host's (its files, its sockets, our other children's
              // channels) leaks into the tool, even descriptors opened without close-on-exec.
              && posix_spawn_file_actions_addclosefrom_np (&setup.actions, streams.channel < 0 ? STDERR_FILENO + 1
                                                                                               : kChannelDescriptor + 1) == 0;

    sigset_t none, pipeSignal;
    sigemptyset (&none);
    sigemptyset (&pipeSignal);
    sigaddset (&pipeSignal, SIGPIPE);
    // A process group of its own (group id = the child's id): ending the group ends every
    // process the tool started, which would otherwise outlive it holding our descriptors.
    ready = ready
         && posix_spawnattr_setsigmask (&setup.attributes, &none) == 0
         && posix_spawnattr_setsigdefault (&setup.attributes, &pipeSignal) == 0
         && posix_spawnattr_setpgroup (&setup.attributes, 0) == 0
         && posix_spawnattr_setflags (&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                                         | POSIX_SPAWN_SETPGROUP) == 0;
    if (! ready)
        return -1;

    std::vector<std::string> strings { program.getFullPathName().toStdString() };
    for (const auto& a : args)
        strings.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    // posix_spawn, not posix_spawnp: the path is the one file we mean, never a search. It
    // reports a program that cannot be executed as an error instead of a child that exits.
    pid_t pid = -1;
    auto environment = toolEnvironment();
    if (posix_spawn (&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environment.data()) != 0)
        return -1;
    return pid;
}

bool hasEnded (pid_t pid)
{
    for (;;)
    {
        siginfo_t info {};
        // WNOWAIT: the ended child stays a zombie, and its id stays its group's, until
        // killAndReap has ended the rest of the group.
        if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno == EINTR)
            continue;
        // ECHILD: someone else reaped it; it has ended all the same.
        return errno == ECHILD;
    }
}

int killAndReap (pid_t pid)
{
    if (pid <= 0)
        return -1;

    // The group first, while the child (running or a zombie) still holds its id, so the
    // group id can belong to no one else; then the child itself, should it have left it.
    ::kill (-pid, SIGKILL);
    ::kill (pid, SIGKILL);
    int status = 0;
    for (;;)
    {
        if (::waitpid (pid, &status, 0) == pid)
            return status;
        if (errno != EINTR)
            return -1;
    }
}

short pollOne (int fd, short events, int ms)
{
    pollfd p { fd, events, 0 };
    return ::poll (&p, 1, ms) > 0 ? p.revents : (short) 0;
}

bool setNonBlocking (int fd)
{
    const int flags = ::fcntl (fd, F_GETFL);
    return flags >= 0 && ::fcntl (fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void closeDescriptor (int& fd)
{
    if (fd >= 0)
        ::close (fd);
    fd = -1;
}

void writeWithoutWaiting (int fd, const char* bytes, size_t size)
{
    // Each piece only once poll says there is room for it, so that even a blocking
    // descriptor never holds the caller; no room is where the rest is given up.
    (void) kelvo::writeAllThrough (bytes, size, [fd] (const char* rest, size_t left) -> ssize_t
    {
        if ((pollOne (fd, POLLOUT, 0) & POLLOUT) == 0)
        {
            errno = EAGAIN;
            return -1;
        }
        return ::write (fd, rest, left < PIPE_BUF ? left : PIPE_BUF);
    });
}

void readWaiting (int& fd, const std::function<void (const char* bytes, size_t size)>& take)
{
    while (fd >= 0)
    {
        char piece[4096];
        const ssize_t got = ::read (fd, piece, sizeof (piece));
        if (got > 0)
        {
            take (piece, (size_t) got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        closeDescriptor (fd);  // end of stream, or an error that ends it
    }
}

} // namespace kelvo::ui::posix
