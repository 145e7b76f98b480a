/*
 * Spawns a child with three pipes in place of its standard streams, then one poll loop feeds its
 * input and drains both outputs until both close, so a child that fills one pipe while the test
 * waits on another cannot stall either side. Once the limit passes, the child is sent SIGKILL and
 * the loop keeps reading until its outputs close. The child is then reaped and its wait status
 * folded into one number. runCli puts the CLI's path in front of the arguments and goes through
 * runProcess.
 */
#include "RunProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelvo::test
{

ProcessResult runProcess (const std::vector<std::string>& argv, const std::string& input, double limitSeconds)
{
    ProcessResult result;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                      std::chrono::duration<double> (limitSeconds));
    bool killed = false;
    int inPipe[2], outPipe[2], errPipe[2];
    // Created with O_CLOEXEC so the child keeps only the ends the file actions duplicate onto 0, 1
    // and 2; on failure the result keeps status -1 and empty outputs.
    if (pipe2 (inPipe, O_CLOEXEC) != 0 || pipe2 (outPipe, O_CLOEXEC) != 0 || pipe2 (errPipe, O_CLOEXEC) != 0)
        return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2 (&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2 (&actions, errPipe[1], 2);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back (const_cast<char*> (a.c_str()));
    args.push_back (nullptr);

    pid_t pid = -1;
    const int rc = posix_spawn (&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent drops the child's ends so that reading the outputs reaches end of file once the
    // child closes them; while the parent held a write end, read would never return 0.
    close (inPipe[0]);
    close (outPipe[1]);
    close (errPipe[1]);

    if (rc != 0)
    {
        close (inPipe[1]);
        close (outPipe[0]);
        close (errPipe[0]);
        return result;
    }

    // Write the input and read both outputs together, so neither side can block the other.
    size_t written = 0;
    int inFd = inPipe[1];
    // With nothing to send, standard input closes at once and the child sees end of file straight
    // away.
    if (input.empty())
    {
        close (inFd);
        inFd = -1;
    }
    else
    {
        // Non-blocking, so a write into a full pipe returns part-way instead of stalling the loop
        // that drains the outputs.
        fcntl (inFd, F_SETFL, O_NONBLOCK);
    }

    // A child that exits before reading all its input must not kill the test with SIGPIPE.
    struct sigaction ignorePipe {}, old {};
    ignorePipe.sa_handler = SIG_IGN;
    sigaction (SIGPIPE, &ignorePipe, &old);

    bool outOpen = true, errOpen = true;
    char buffer[65536];
    while (outOpen || errOpen)
    {
        pollfd fds[3];
        int n = 0;
        if (outOpen) fds[n++] = { outPipe[0], POLLIN, 0 };
        if (errOpen) fds[n++] = { errPipe[0], POLLIN, 0 };
        if (inFd >= 0) fds[n++] = { inFd, POLLOUT, 0 };

        // A wait of -1 polls without a time-out: there is no limit, or the kill is already sent.
        // Otherwise it is at most 1000 ms; with 250 ms left it is 251, so the next pass finds the
        // deadline passed.
        int wait = -1;
        if (limitSeconds > 0.0 && ! killed)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
            {
                // Its outputs close as it dies (unless something it started keeps them).
                kill (pid, SIGKILL);
                killed = true;
            }
            else
                wait = (int) std::min<long long> (left.count() + 1, 1000);
        }

        const int ready = poll (fds, (nfds_t) n, wait);
        if (ready < 0)
        {
            if (errno == EINTR) continue;
            break;
        }

        for (int i = 0; i < n; ++i)
        {
            if (fds[i].revents == 0)
                continue;

            if (fds[i].fd == inFd)
            {
                const ssize_t w = write (inFd, input.data() + written, input.size() - written);
                if (w > 0) written += (size_t) w;
                // A real write error, such as EPIPE from a child that closed its input, counts as
                // all written, so the pipe is closed and no longer polled.
                if (w < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
                if (written >= input.size())
                {
                    close (inFd);
                    inFd = -1;
                }
                continue;
            }

            const ssize_t r = read (fds[i].fd, buffer, sizeof (buffer));
            if (r > 0)
            {
                (fds[i].fd == outPipe[0] ? result.out : result.err).append (buffer, (size_t) r);
            }
            else if (r == 0 || (errno != EINTR && errno != EAGAIN))
            {
                if (fds[i].fd == outPipe[0]) outOpen = false;
                else errOpen = false;
            }
        }
    }

    if (inFd >= 0)
        close (inFd);
    close (outPipe[0]);
    close (errPipe[0]);
    sigaction (SIGPIPE, &old, nullptr);

    int status = 0;
    while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
    // Exit code 3 gives 3, death by signal 15 gives 143, and a child killed by the limit gives
    // kStillRunning whatever its status says.
    result.status = killed ? ProcessResult::kStillRunning : WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
    result.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return result;
}

const char* cliPath() { return KELVO_CLI_PATH; }

ProcessResult runCli (const std::vector<std::string>& args, const std::string& input, double limitSeconds)
{
    // posix_spawn runs args[0] as a path without searching PATH, so the CLI's full path comes
    // first.
    std::vector<std::string> argv { cliPath() };
    argv.insert (argv.end(), args.begin(), args.end());
    return runProcess (argv, input, limitSeconds);
}

} // namespace kelvo::test
