#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelvo::test
{

/** One `KelvoCli serve` talked to a line at a time: requests on its standard input,
    replies read from its standard output, standard error collected in a file. */
class ServeSession
{
public:
    ServeSession (const std::string& cliPath, const std::string& errorPath)
    {
        // The test must survive writing to a server that has gone.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction (SIGPIPE, &ignore, &oldPipeAction);

        int in[2], out[2];
        if (pipe2 (in, O_CLOEXEC) != 0 || pipe2 (out, O_CLOEXEC) != 0)
            return;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_addopen (&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        // The server starts with SIGPIPE at its default action, whatever this process
        // does with it: ignoring it is the server's own business.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t pipeSignal;
        sigemptyset (&pipeSignal);
        sigaddset (&pipeSignal, SIGPIPE);
        posix_spawnattr_setsigdefault (&attributes, &pipeSignal);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

        char* argv[] = { const_cast<char*> (cliPath.c_str()), const_cast<char*> ("serve"), nullptr };
        if (posix_spawn (&pid, argv[0], &actions, &attributes, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);

        close (in[0]);
        close (out[1]);
        input = in[1];
        replies = out[0];
    }

    ServeSession (const ServeSession&) = delete;
    ServeSession& operator= (const ServeSession&) = delete;

    ~ServeSession()
    {
        closeInput();
        closeReplies();
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        sigaction (SIGPIPE, &oldPipeAction, nullptr);
    }

    bool started() const { return pid > 0; }

    bool send (const std::string& text)
    {
        for (size_t done = 0; done < text.size();)
        {
            const ssize_t w = write (input, text.data() + done, text.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += (size_t) w;
        }
        return true;
    }

    /** The next reply line, line feed included; what arrived before the end of output
        or a time-out of 60 s otherwise. */
    std::string reply()
    {
        for (;;)
        {
            if (const size_t end = pending.find ('\n'); end != std::string::npos)
            {
                std::string line = pending.substr (0, end + 1);
                pending.erase (0, end + 1);
                return line;
            }

            pollfd p { replies, POLLIN, 0 };
            if (poll (&p, 1, 60000) <= 0)
                break;

            char buffer[4096];
            const ssize_t r = read (replies, buffer, sizeof buffer);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            pending.append (buffer, (size_t) r);
        }

        std::string rest;
        rest.swap (pending);
        return rest;
    }

    std::string request (const std::string& line)
    {
        return send (line) ? reply() : std::string ("(not sent)");
    }

    void closeInput()   { if (input >= 0)   { close (input);   input = -1; } }
    void closeReplies() { if (replies >= 0) { close (replies); replies = -1; } }

    /** The exit status (128 + signal when a signal ended it), or -1 when the process is
        still running after `seconds` (it is then killed). */
    int waitForExit (double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        for (;;)
        {
            int status = 0;
            const pid_t done = waitpid (pid, &status, WNOHANG);
            if (done == pid)
            {
                pid = -1;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            usleep (10000);
        }
    }

private:
    pid_t pid = -1;
    int input = -1, replies = -1;
    std::string pending;
    struct sigaction oldPipeAction {};
};

} // namespace kelvo::test
