#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvo::test
{

/** A child process that runs beside the test, which goes on meanwhile (runProcess waits for
    its child): a host to be killed while it does something, say. Its standard output and
    error go to files of `folder`, so that it never waits on a pipe nobody reads. Killed and
    reaped when the object goes, should it still run. */
class BackgroundProcess
{
public:
    BackgroundProcess (const std::vector<std::string>& argv, const juce::File& folder)
        : outFile (folder.getChildFile ("background.out")), errFile (folder.getChildFile ("background.err"))
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, outFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen (&actions, 2, errFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back (const_cast<char*> (a.c_str()));
        args.push_back (nullptr);
        if (posix_spawn (&child, args[0], &actions, nullptr, args.data(), environ) != 0)
            child = -1;
        posix_spawn_file_actions_destroy (&actions);
    }

    ~BackgroundProcess() { kill (SIGKILL); }

    BackgroundProcess (const BackgroundProcess&) = delete;
    BackgroundProcess& operator= (const BackgroundProcess&) = delete;

    bool started() const { return child > 0; }
    pid_t pid() const { return child; }

    /** Sends `signal` and reaps the child: its status as runProcess gives it (128 + the signal
        that ended it), or -1 when it was reaped before. */
    int kill (int signal)
    {
        if (child <= 0)
            return -1;
        ::kill (child, signal);
        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }
        child = -1;
        return WIFSIGNALED (status) ? 128 + WTERMSIG (status) : WEXITSTATUS (status);
    }

    std::string out() const { return outFile.loadFileAsString().toStdString(); }
    std::string err() const { return errFile.loadFileAsString().toStdString(); }

private:
    juce::File outFile, errFile;
    pid_t child = -1;
};

} // namespace kelvo::test
