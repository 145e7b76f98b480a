#include "ProcessEnd.h"

#include "Options.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    /** The process's id while the guard is armed, 0 otherwise. A child a plug-in forks has
        another id and ends as it likes. */
    std::atomic<pid_t> guardedProcess { 0 };

    bool guarded()
    {
        const pid_t pid = guardedProcess.load();
        return pid != 0 && pid == ::getpid();
    }

    /** Ends the whole process at once, as the C library's _exit does. */
    [[noreturn]] void endProcess (int status)
    {
        ::syscall (SYS_exit_group, status);
        __builtin_unreachable();
    }

    /** Writes `text` to standard error with write() alone: this may run in a signal handler
        or inside exit(), where nothing that locks or allocates is safe. */
    void say (const char* text)
    {
        size_t left = std::strlen (text);
        while (left > 0)
        {
            const ssize_t written = ::write (STDERR_FILENO, text, left);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            text += written;
            left -= (size_t) written;
        }
    }

    /** `value` in decimal at the end of `buffer` (12 bytes at least); where it starts. */
    const char* decimal (int value, char* buffer, size_t size)
    {
        char* p = buffer + size - 1;
        *p = '\0';
        const bool negative = value < 0;
        unsigned magnitude = negative ? 0u - (unsigned) value : (unsigned) value;
        do
        {
            *--p = (char) ('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            *--p = '-';
        return p;
    }

    /** The failure: one line saying how the process was ended, then status 2. Only the first
        caller speaks; a second (another thread, or _exit within exit) just ends. */
    [[noreturn]] void endedFromInside (const char* call, int status)
    {
        static std::atomic<bool> said { false };
        if (! said.exchange (true))
        {
            char number[16];
            say ("KelvoCli завершён изнутри вызовом ");
            say (call);
            say ("(");
            say (decimal (status, number, sizeof (number)));
            say (") до конца работы\n");
        }
        endProcess (kelvo::cli::kExitNoChain);
    }

    void onExit (int status, void*)
    {
        if (guarded())
            endedFromInside ("exit", status);
    }

    void onQuickExit()
    {
        if (guarded())
        {
            say ("KelvoCli завершён изнутри вызовом quick_exit() до конца работы\n");
            endProcess (kelvo::cli::kExitNoChain);
        }
    }

    void onAbort (int)
    {
        // Registered to run once (SA_RESETHAND): the abort goes on with the default action
        // once this returns, and the process ends killed by SIGABRT.
        if (guarded())
            say ("KelvoCli прерван изнутри вызовом abort() до конца работы\n");
    }
}

// A module's _exit and _Exit bind to these (the executable exports them), not to the C
// library's. The C library's own exit() reaches its _exit internally, past them.
extern "C" [[noreturn]] void _exit (int status)
{
    if (guarded())
        endedFromInside ("_exit", status);
    endProcess (status);
}

extern "C" [[noreturn]] void _Exit (int status) noexcept
{
    if (guarded())
        endedFromInside ("_Exit", status);
    endProcess (status);
}

namespace kelvo::cli
{

void guardProcessEnd()
{
    guardedProcess.store (::getpid());
    ::on_exit (onExit, nullptr);
    ::at_quick_exit (onQuickExit);

    struct sigaction action {};
    action.sa_handler = onAbort;
    action.sa_flags = static_cast<int> (SA_RESETHAND);
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGABRT, &action, nullptr);
}

void endNormally()
{
    guardedProcess.store (0);
}

} // namespace kelvo::cli
