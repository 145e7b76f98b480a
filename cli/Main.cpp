#include "Commands.h"
#include "OpenedChains.h"
#include "Options.h"
#include "ProcessEnd.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace
{
    /** Puts /dev/null on each of the standard descriptors 0, 1 and 2 that the process was
        started without. Otherwise the first descriptor the process creates (the framework's
        own socket, a plug-in file) would take that number, and replies or reports meant for
        standard output would be written into it. */
    void openClosedStandardDescriptors()
    {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
            if (::fcntl (fd, F_GETFD) < 0 && errno == EBADF)
                (void) ::open ("/dev/null", O_RDWR); // the lowest free number: this one
    }

    /** Flushes what a one-shot command printed. A report that could not be written (standard
        output full or broken) is a failure: one line on standard error, and status 1 for a
        run that would otherwise have succeeded. */
    int flushStandardOutput (int status)
    {
        const bool flushed = std::fflush (stdout) == 0;
        const int reason = errno;
        if (flushed && ! std::ferror (stdout))
            return status;

        if (flushed)
            std::fputs ("не записан стандартный вывод\n", stderr);
        else
            std::fprintf (stderr, "не записан стандартный вывод: %s\n", std::strerror (reason));
        std::fflush (stderr);
        return status == kelvo::cli::kExitOk ? kelvo::cli::kExitFailed : status;
    }
}

int main (int argc, char* argv[])
{
    // Before anything creates a descriptor.
    openClosedStandardDescriptors();

    // From here until the status is returned, a plug-in that ends the process is a failure.
    kelvo::cli::guardProcessEnd();

    // A measurement allocates large buffers (up to tens of megabytes) and frees them, and the
    // next one allocates them again. Kept in the heap rather than handed back to the system,
    // they are reused as they are; handed back, each would be mapped afresh and every page of
    // it faulted in and cleared by the system again. A served request gives them back once
    // it is answered (serve()), so that an idle server holds little.
    mallopt (M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt (M_TRIM_THRESHOLD, 1024 * 1024 * 1024);

    int status = 0;
    {
        // Hosting plug-ins needs the GUI-capable initialiser, also without a display.
        juce::ScopedJuceInitialiser_GUI framework;

        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        status = kelvo::cli::dispatch (args);

        // Serving writes its replies unbuffered and its reports to standard error.
        if (args[0] != kelvo::tool::command::kServe)
            status = flushStandardOutput (status);

        // The document is written whole and the report out: a module that ends the process
        // as it is unloaded below takes nothing from the run. The probe's question is whether
        // a module lets its host go on, unloading included, so its work is done only then.
        if (args[0] != kelvo::tool::command::kProbe)
            kelvo::cli::workDone (status);

        // Cached chains hold hosted plug-ins, which must be deleted while the framework
        // is still initialised.
        kelvo::cli::closeOpenedChains();
    }
    kelvo::cli::endNormally (status);
    return status;
}
