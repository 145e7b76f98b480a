// Peak memory of KelvoCli where its inputs could make it grow without bound: a long serve
// line, the longest impulse responses, and every rate the tool accepts, from 44.1 to 768 kHz:
// the Hammerstein group alone (the largest) and every group at the default settings, alone and
// as a difference. Each run is a process of its own; its peak resident memory is what the
// system reports for it (wait4), beside the need the run's budget check works out for it
// (memoryNeed(), which leaves out the process's own few megabytes).
//
//     bench/memory_bounds_bench                  the KelvoCli built beside it
//     bench/memory_bounds_bench --cli=OTHER      another build of it, an earlier one say
//     bench/memory_bounds_bench --rates-only     the rates alone, without the serve lines and tails
//
// Goals: every group at 48 kHz within 128 MiB, at 768 kHz within the 2 GiB budget. A run
// refused by the budget shows its refusal and the little it cost. The serve lines are written
// a mebibyte at a time, so that this process stays small: a child's peak counts the memory of
// the process it was started from.

#include "MeasureMemory.h"
#include "MeasureRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
    double nowSeconds()
    {
        timeval t {};
        gettimeofday (&t, nullptr);
        return (double) t.tv_sec + (double) t.tv_usec / 1e6;
    }

    struct Run
    {
        int status = -1;
        double seconds = 0.0;
        double peakMiB = 0.0;
        std::string out;  // the first line of standard output
        std::string err;  // the first line of standard error
    };

    bool writeAll (int fd, const char* data, size_t size)
    {
        for (size_t done = 0; done < size;)
        {
            const ssize_t w = write (fd, data + done, size - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            done += (size_t) w;
        }
        return true;
    }

    std::string firstLineOf (int fd)
    {
        std::string text;
        char buffer[4096];
        for (;;)
        {
            const ssize_t r = read (fd, buffer, sizeof buffer);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            text.append (buffer, (size_t) r);
        }
        return text.substr (0, text.find ('\n'));
    }

    /** Runs `cli` with `args`; `lineMiB` mebibytes of one line and then `after` go to its input. */
    Run run (const std::string& cli, const std::vector<std::string>& args, size_t lineMiB = 0, const std::string& after = {})
    {
        int in[2], out[2], err[2];
        if (pipe (in) != 0 || pipe (out) != 0 || pipe (err) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
        posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, err[1], 2);
        for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1] })
            posix_spawn_file_actions_addclose (&actions, fd);

        std::vector<char*> argv { const_cast<char*> (cli.c_str()) };
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);

        Run r;
        const double start = nowSeconds();
        pid_t pid = -1;
        const int rc = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        close (in[0]);
        close (out[1]);
        close (err[1]);
        if (rc != 0)
            return r;

        // The output is read once the input is written: a child that answers little and
        // reports less never fills its pipes meanwhile.
        std::vector<char> piece (1 << 20, 'x');
        bool sent = true;
        for (size_t i = 0; i < lineMiB && sent; ++i)
            sent = writeAll (in[1], piece.data(), piece.size());
        if (sent && lineMiB > 0)
            sent = writeAll (in[1], "\n", 1);
        if (sent)
            writeAll (in[1], after.data(), after.size());
        close (in[1]);

        r.out = firstLineOf (out[0]);
        r.err = firstLineOf (err[0]);
        close (out[0]);
        close (err[0]);

        int status = 0;
        rusage usage {};
        while (wait4 (pid, &status, 0, &usage) < 0 && errno == EINTR) {}
        r.seconds = nowSeconds() - start;
        r.peakMiB = (double) usage.ru_maxrss / 1024.0; // kibibytes on Linux
        r.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return r;
    }

    double needMiB (const std::vector<std::string>& options)
    {
        juce::StringArray args { "measure", "ref#6" };
        for (const auto& option : options)
            args.add (option);
        kelvo::cli::MeasureRequest request;
        if (! kelvo::cli::readMeasureRequest (kelvo::cli::readCommandLine (args), request))
            return -1.0;
        return (double) kelvo::cli::memoryNeed (request) / (1 << 20);
    }
}

namespace
{
    /** One measure run of ref#6 with `options`: its peak, time and need on one line. */
    void measureRow (const std::string& cli, const std::vector<std::string>& options, double goalMiB = 0.0)
    {
        const std::string out = "--out=/tmp/kelvo-memory-bounds-bench.json";
        std::vector<std::string> args { "measure", "ref#6" };
        args.insert (args.end(), options.begin(), options.end());
        args.push_back (out);
        const Run r = run (cli, args);
        std::string what;
        for (const auto& o : options)
            what += o + " ";
        std::string verdict;
        if (goalMiB > 0.0)
            verdict = r.peakMiB <= goalMiB ? "  (goal met)" : "  (goal MISSED)";
        std::printf ("%-52s %9.1f %8.2f %7.0f  %d %s%s\n", what.c_str(), r.peakMiB, r.seconds, needMiB (options), r.status,
                     r.err.c_str(), verdict.c_str());
    }
}

int main (int argc, char* argv[])
{
    std::string cli = KELVO_CLI_PATH;
    bool ratesOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--cli=", 6) == 0)
            cli = argv[i] + 6;
        ratesOnly = ratesOnly || std::strcmp (argv[i], "--rates-only") == 0;
    }
    const double budgetMiB = (double) (kelvo::cli::kMemoryBudgetBytes >> 20);
    std::printf ("KelvoCli: %s\nbudget %.0f MiB\n\n", cli.c_str(), budgetMiB);

    if (! ratesOnly)
    {
        std::printf ("%-52s %9s %8s %7s  %s\n", "serve: one line, then \"measure\"", "peak MiB", "seconds", "", "replies");
        for (size_t mib : { 1, 2, 300, 600 })
        {
            const Run r = run (cli, { "serve" }, mib, "measure\n");
            std::printf ("%-52s %9.1f %8.2f %7s  %s\n", (std::to_string (mib) + " MiB").c_str(), r.peakMiB, r.seconds, "",
                         r.out.c_str());
        }

        std::printf ("\n%-52s %9s %8s %7s  %s\n", "measure ref#6", "peak MiB", "seconds", "need", "status");
        for (const auto& options : std::vector<std::vector<std::string>> {
                 { "--only=ir", "--fs=48000", "--ir-tail=60" },
                 { "--only=ir", "--fs=384000", "--ir-tail=60" },
                 { "--only=ir", "--fs=768000", "--ir-tail=60" },
                 { "--fs=768000", "--ir-tail=38" },
                 { "--fs=768000", "--ir-tail=60" },
             })
            measureRow (cli, options, budgetMiB);
    }

    std::printf ("\n%-52s %9s %8s %7s  %s\n", "measure ref#6, by rate", "peak MiB", "seconds", "need", "status");
    const std::string diff[] { "--diff", "--slot-b=ref#6" };
    for (const char* fs : { "44100", "48000", "96000", "192000", "384000", "705600", "768000" })
    {
        const std::string rate = std::string ("--fs=") + fs;
        const double goal = std::strcmp (fs, "48000") == 0 ? 128.0 : budgetMiB;
        measureRow (cli, { rate, "--only=hammer" }, goal);
        measureRow (cli, { rate }, goal);
        measureRow (cli, { rate, diff[0], diff[1] }, goal);
    }
    std::remove ("/tmp/kelvo-memory-bounds-bench.json");
    return 0;
}
