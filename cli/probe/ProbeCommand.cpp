#include "Commands.h"
#include "Options.h"
#include "ProbeRequest.h"

#include "OwnPluginClass.h"
#include "PluginDevice.h"
#include "PluginModule.h"
#include "UserPath.h"
#include "WriteAll.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace kelvo::cli
{

namespace
{
    /** Ties the probe's life to the process that asked for it: when that one goes, the system
        kills the probe, whatever the module holds it in. The asker may have gone before the
        tie was made (it would then never fire): false in that case. */
    bool endWithAsker (pid_t parent)
    {
        if (parent <= 0)
            return true;
        if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0)
            return false;
        return ::getppid() == parent;
    }

    /** Kills the process once `limitMs` have passed, by a timer of the system's rather than a
        thread of ours, so that no module that blocks or catches signals holds it past its
        limit. False when the timer could not be set. */
    bool endAfter (juce::int64 limitMs)
    {
        if (limitMs <= 0)
            return true;
        sigevent event {};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGKILL;
        timer_t timer {};
        if (::timer_create (CLOCK_MONOTONIC, &event, &timer) != 0)
            return false;
        itimerspec when {};
        when.it_value.tv_sec = (time_t) (limitMs / 1000);
        when.it_value.tv_nsec = (long) (limitMs % 1000) * 1000000L;
        return ::timer_settime (timer, 0, &when, nullptr) == 0;
    }

    /** The answer's descriptor kept from whatever the module starts; false when there is no
        such descriptor. */
    bool keepAnswerChannel (int fd)
    {
        if (fd < 0)
            return true;
        const int flags = ::fcntl (fd, F_GETFD);
        return flags >= 0 && ::fcntl (fd, F_SETFD, flags | FD_CLOEXEC) == 0;
    }

    int answer (int fd, const char* verdict)
    {
        const std::string line = std::string (kProbeAnswerPrefix) + verdict + "\n";
        if (fd < 0)
        {
            std::fputs (line.c_str(), stdout);
            std::fflush (stdout);
            return kExitOk;
        }
        return kelvo::writeAll (fd, line.data(), line.size()) ? kExitOk : kExitFailed;
    }

    /** The verdict word of opening the bundle's module as the plug-in's processor opens a
        slot's module: refused unless its library is a regular file, its own class recognised
        from the factory alone, the first type made, prepared for the stereo chain at the
        given settings, one silent block played and the instance freed again. A module that
        crashes, ends the process or hangs on the way does so here, in this child, and the
        caller never answers. */
    const char* tryModule (const ProbeRequest& request)
    {
        const juce::File bundle = userFile (request.bundle);
        if (! hasLoadableModule (bundle))
            return tool::probe::kNothing;

        {
            const PluginModuleClasses classes (vst3ModuleOf (bundle));
            if (classes.holdsOwnClass())
                return tool::probe::kOwnClass;
        }

        PluginDevice device;
        juce::String error;
        if (! device.open (bundle.getFullPathName(), 0, request.sampleRate, request.blockSize, error))
            return tool::probe::kNothing;
        device.stereo->prime();
        return tool::probe::kOpens;
    }
}

int probe (const juce::StringArray& args)
{
    ProbeRequest request;
    if (! readProbeRequest (readCommandLine (args), request))
        return kExitFailed;

    // Before the module is touched: no module may hold the probe beyond the asker's life or
    // its limit, or write what the asker takes for the answer.
    if (! endWithAsker (request.parent))
        return kExitFailed;
    if (! endAfter (request.limitMs))
    {
        reportFailure (utf8 ("не удалось задать предел времени проверки"));
        return kExitFailed;
    }
    if (! keepAnswerChannel (request.answerFd))
    {
        reportFailure (utf8 ("нет дескриптора ответа: ") + juce::String (request.answerFd));
        return kExitFailed;
    }

    // The instance is freed inside tryModule: a module that prints or fails on the way out
    // has done so before the answer.
    return answer (request.answerFd, tryModule (request));
}

} // namespace kelvo::cli
