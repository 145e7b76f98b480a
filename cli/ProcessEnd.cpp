#include "ProcessEnd.h"

#include "Options.h"
#include "WriteAll.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    /** The process's id once the guard is armed, 0 before. A child a plug-in forks has
        another id and ends as it likes. */
    std::atomic<pid_t> guardedProcess { 0 };

    /** The status the process ends with once the command's work is done; kWorking before. */
    constexpr int kWorking = -1;
    std::atomic<int> finalStatus { kWorking };

    /** main() is returning its status: the exit that follows is the process's own. */
    std::atomic<bool> returning { false };

    bool ours()
    {
        const pid_t pid = guardedProcess.load();
        return pid != 0 && pid == ::getpid();
    }

    /** The command is still at work: an exit now is a failure. */
    bool guarded()
    {
        return ours() && finalStatus.load() == kWorking;
    }

    /** The command's work is done: an exit now ends the process with its status. */
    bool done()
    {
        return ours() && finalStatus.load() != kWorking;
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
        (void) kelvo::writeAll (STDERR_FILENO, text, std::strlen (text));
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
        // A plug-in's exit after the work is done ends the process with the command's status
        // at once, no further handler run under a framework half shut down; the exit of
        // main()'s own return goes on as any.
        if (done() && ! returning.load())
            endProcess (finalStatus.load());
    }

    void onQuickExit()
    {
        if (guarded())
        {
            say ("KelvoCli завершён изнутри вызовом quick_exit() до конца работы\n");
            endProcess (kelvo::cli::kExitNoChain);
        }
        if (done())
            endProcess (finalStatus.load());
    }

    void onAbort (int)
    {
        // Registered to run once (SA_RESETHAND): the abort goes on with the default action
        // once this returns, and the process ends killed by SIGABRT.
        if (guarded())
            say ("KelvoCli прерван изнутри вызовом abort() до конца работы\n");
    }

    /** The signals that mean the process has crashed, each with the words its line gives. */
    struct FatalSignal
    {
        int number;
        const char* name;
        const char* meaning;
    };
    constexpr FatalSignal kFatalSignals[] {
        { SIGSEGV, "SIGSEGV", "обращение к недоступной памяти" },
        { SIGBUS, "SIGBUS", "ошибка шины: вероятно, файл в памяти, например модуль плагина, усечён" },
        { SIGILL, "SIGILL", "недопустимая инструкция" },
        { SIGFPE, "SIGFPE", "арифметическая ошибка" },
        { SIGTRAP, "SIGTRAP", "ловушка отладки" },
        { SIGSYS, "SIGSYS", "недопустимый системный вызов" },
    };

    /** Where the crash line is written from: a crash of an overflowed stack has no room left
        on the stack itself. */
    alignas (16) char crashStack[64 * 1024];

    void onFatalSignal (int number)
    {
        // Registered with SA_RESETHAND and SA_NODEFER: the default action is back already,
        // and the signal raised again below ends the process with it at once.
        if (ours())
            for (const auto& fatal : kFatalSignals)
                if (fatal.number == number)
                {
                    say ("KelvoCli упал: сигнал ");
                    say (fatal.name);
                    say (" (");
                    say (fatal.meaning);
                    say (")\n");
                }
        ::raise (number);
    }

    /** One line on standard error for each crash, where no one else (a sanitizer) handles
        the signal already. */
    void sayCrashes()
    {
        stack_t current {};
        if (::sigaltstack (nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0)
        {
            stack_t own {};
            own.ss_sp = crashStack;
            own.ss_size = sizeof (crashStack);
            (void) ::sigaltstack (&own, nullptr);
        }

        for (const auto& fatal : kFatalSignals)
        {
            struct sigaction previous {};
            if (::sigaction (fatal.number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0
                || previous.sa_handler != SIG_DFL)
                continue;

            struct sigaction action {};
            action.sa_handler = onFatalSignal;
            action.sa_flags = static_cast<int> (SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
            sigemptyset (&action.sa_mask);
            ::sigaction (fatal.number, &action, nullptr);
        }
    }
}

// A module's _exit and _Exit bind to these (the executable exports them), not to the C
// library's. The C library's own exit() reaches its _exit internally, past them.
extern "C" [[noreturn]] void _exit (int status)
{
    if (guarded())
        endedFromInside ("_exit", status);
    endProcess (done() ? finalStatus.load() : status);
}

extern "C" [[noreturn]] void _Exit (int status) noexcept
{
    if (guarded())
        endedFromInside ("_Exit", status);
    endProcess (done() ? finalStatus.load() : status);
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

    sayCrashes();
}

void workDone (int status)
{
    finalStatus.store (status);
}

void endNormally (int status)
{
    workDone (status);
    returning.store (true);
}

} // namespace kelvo::cli
