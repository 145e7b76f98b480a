// CPU time, wall time and peak memory of whole KelvoCli measure runs, as a user or the
// plug-in sees them (a process started, a chain opened, the groups measured, the document
// written), side by side with the floor no implementation of the methods can beat by much:
// FFTW doing, in this process, the transforms the methods need.
//
// The floor runs on one thread, while a run spreads its sweeps over a few: its wall time
// beside the floor flatters it, and a plug-in re-measuring live costs the host's machine
// every CPU second of it. So the goal is set on CPU time (user and system time of the whole
// process, all its threads); wall time is shown beside it.
//
//  - every group on the peaking-EQ reference model (ref#3), and on a real plug-in (ZamEQ2)
//    when it is installed;
//  - each group alone, less a run that measures nothing (start-up and opening), as its share
//    of the whole run; "thd" and "scope" alone also run the full sweep, which the whole run
//    shares, so the sweep's time is taken off theirs;
//  - the floor of each group: FFTW (double precision, estimate-mode plans, one thread) doing
//    the group's transforms once each, real inputs as real transforms: a transform forward
//    for every spectrum analysed, forward and back for every deconvolution, nothing twice
//    (the Hammerstein sweep's own transforms serve the device and the identity reference
//    alike), timed in CPU time;
//  - the peak resident memory of each run;
//  - one serve request re-measuring only the fast sweep of a chain the server has already
//    opened (what the plug-in's live mode sends most).
//
// The runs and the floors are measured in rounds, one of each per round, so that a machine
// shared with other work weighs on both alike; each figure is the median over the rounds.
//
// Goals: a full run of ref#3 within 1.5x its floor in CPU time; peak memory under 128 MiB; a
// cached fast-sweep request answered in under 150 ms.
//
// Options: --rounds=N (default 5); --model=ref#3 or --model=ZamEQ2 (default both);
// --before=PATH: another KelvoCli (an earlier build) measured in the same rounds and reported
// beside this one, for a before-and-after comparison on a busy machine.

#include "PowerOfTwo.h"
#include "ServeSession.h"
#include "ThirdPartyPlugins.h"

#include <fftw3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const std::string kThisCli = KELVO_CLI_PATH;
const std::string kZamEq2 = kelvo::test::plugins::kZamEq2;

constexpr double kGoalCpuRatio = 1.5;
constexpr double kGoalMemoryMiB = 128.0;
constexpr double kGoalCachedFastMs = 150.0;

const char* const kGroups[] = { "tones", "imd", "dyn", "sweep", "thd", "hammer", "scope", "ir", "sweep2d", "perf" };

struct Model
{
    const char* label;
    std::string spec;
};

const Model kModels[] = { { "ref#3", "ref#3" }, { "ZamEQ2", kZamEq2 } };

double nowMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median (std::vector<double> v)
{
    if (v.empty())
        return std::nan ("");
    std::sort (v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

//==============================================================================
// The transforms each group needs, from the measure command's settings (48 kHz, blocks of
// 512, the default tail of the impulse response).

constexpr double kFs = 48000.0;

/** A transform of a real signal of `size` points: forward only (a spectrum analysed) or
    forward and back (a deconvolution). */
struct Transform
{
    int size;
    bool andBack;
    int count;
};

using TransformList = std::vector<Transform>;

/** The transforms of one swept-sine measurement of the sweep from 20 Hz to 20 kHz: each
    device's recording deconvolved and cut into its windows, and once for all devices the
    pure sweep and its ideal harmonics deconvolved and cut into theirs. */
void addSweep (TransformList& list, double secondsF0F1, double tailSeconds, int maxHarmonic, double lowExtendHz,
               int devices)
{
    const double f0 = 20.0, f1 = 20000.0;
    const double low = lowExtendHz > 0.0 ? std::min (f0, lowExtendHz) : f0;
    const double start = low / 2.0, top = std::min (0.47 * kFs, 1.5 * f1);
    const double octaves = std::log (top / start);
    const double seconds = secondsF0F1 * octaves / std::log (f1 / f0);
    const double rate = std::round (seconds * start / octaves) / start;
    const double sweepLength = std::ceil (rate * octaves * kFs);
    const double input = sweepLength + std::floor (kFs * tailSeconds);
    const int nfft = kelvo::powerOfTwoAtLeast (std::floor (std::log (maxHarmonic + 1.0) * rate * kFs + input) + 1.0);
    const double a1 = rate * std::log (2.0) / 2.0;
    const int nfft2 = kelvo::powerOfTwoAtLeast (2.0 * std::floor ((a1 + tailSeconds) * kFs));

    std::vector<int> windows;
    for (int k = 2; k <= maxHarmonic; ++k)
    {
        const double post = rate / 2.0 * std::log ((double) k / (k - 1.0));
        const double pre = rate / 2.0 * std::log ((k + 1.0) / (double) k);
        if (std::min (pre, post) < 0.002)
            break;
        windows.push_back (kelvo::powerOfTwoAtLeast (2.0 * std::floor ((pre + post) * kFs)));
    }
    const int harmonics = (int) windows.size();

    // Each device: its recording, its linear window and its harmonic windows.
    list.push_back ({ nfft, true, devices });
    list.push_back ({ nfft2, false, devices });
    for (int size : windows)
        list.push_back ({ size, false, devices });

    // The sweep itself: the pure sweep and each ideal harmonic, the pure sweep's linear
    // window, and its leakage into and each ideal harmonic's own harmonic window.
    list.push_back ({ nfft, true, 1 + harmonics });
    list.push_back ({ nfft2, false, 1 });
    for (int size : windows)
        list.push_back ({ size, false, 2 });
}

/** The frames of stepped tones, each measured on the device and on the identity, two frames
    per tone. */
void addTones (TransformList& list, int frame, int tones, int devices)
{
    list.push_back ({ frame, false, 2 * tones * devices });
}

TransformList groupTransforms (const std::string& group)
{
    TransformList list;
    if (group == "tones")
        addTones (list, 65536, 4, 2);
    else if (group == "imd")
    {
        list.push_back ({ 65536, false, 2 }); // the SMPTE measurement, device and identity
        list.push_back ({ 16384, false, 24 * 2 }); // the level curve
    }
    else if (group == "dyn")
        addTones (list, 16384, 34, 1); // the static curve; the timing needs no transform
    else if (group == "sweep")
        addSweep (list, 4.0, 1.0, 9, 0.0, 1);
    else if (group == "thd")
    {
        // 32 tones from 20 Hz to 20 kHz and at 0.249 fs: the lowest in a frame of 2^18, the
        // next in 2^15, the rest in 2^14.
        addTones (list, 262144, 1, 2);
        addTones (list, 32768, 1, 2);
        addTones (list, 16384, 30, 2);
    }
    else if (group == "hammer")
        addSweep (list, 21.0, 1.0, 9, 2.0, 2);
    else if (group == "ir")
        addSweep (list, 4.0, 4.0, 2, 0.0, 1);
    else if (group == "sweep2d")
        list.push_back ({ 4096, false, 360 });
    return list; // "scope" and "perf" need none
}

/** FFTW doing the transforms of a list; the plans and buffers of each size are made before
    the timing starts. */
class Floor
{
public:
    /** CPU time of the transforms of `list`, ms (on one thread, so its wall time on an idle
        machine; unlike that, not lengthened by other work on a busy one). */
    double time (const TransformList& list)
    {
        std::map<int, std::unique_ptr<Plans>> plans;
        for (const auto& t : list)
            if (plans.count (t.size) == 0)
                plans.emplace (t.size, std::make_unique<Plans> (t.size));

        const double start = threadCpuMs();
        for (const auto& t : list)
        {
            Plans& p = *plans.at (t.size);
            for (int i = 0; i < t.count; ++i)
            {
                fftw_execute (p.forward);
                if (t.andBack)
                    fftw_execute (p.back); // destroys the spectrum; the next forward remakes it
            }
        }
        return threadCpuMs() - start;
    }

private:
    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1e6;
    }

    struct Plans
    {
        explicit Plans (int n)
        {
            signal = fftw_alloc_real ((size_t) n);
            spectrum = fftw_alloc_complex ((size_t) n / 2 + 1);
            output = fftw_alloc_real ((size_t) n);
            forward = fftw_plan_dft_r2c_1d (n, signal, spectrum, FFTW_ESTIMATE);
            back = fftw_plan_dft_c2r_1d (n, spectrum, output, FFTW_ESTIMATE);
            uint32_t seed = 12345u;
            for (int i = 0; i < n; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                signal[i] = (double) (seed >> 8) / (double) (1u << 24) - 0.5;
            }
        }

        ~Plans()
        {
            fftw_destroy_plan (forward);
            fftw_destroy_plan (back);
            fftw_free (signal);
            fftw_free (spectrum);
            fftw_free (output);
        }

        double* signal;
        fftw_complex* spectrum;
        double* output;
        fftw_plan forward, back;
    };
};

//==============================================================================

std::string outFolder()
{
    static const std::string folder = []
    {
        std::string name = "/tmp/kelvo-measure-bench-XXXXXX";
        return ::mkdtemp (name.data()) != nullptr ? name : std::string ("/tmp");
    }();
    return folder;
}

/** One finished KelvoCli run. */
struct RunStats
{
    bool ok = false;
    double ms = 0.0;    // wall time
    double cpuMs = 0.0; // user and system time of the process and all its threads
    double peakMiB = 0.0;
};

double msOf (const timeval& t)
{
    return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0;
}

/** Runs the KelvoCli at `cli` with `args`, its output discarded. */
RunStats runCli (const std::string& cli, const std::vector<std::string>& args)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv { const_cast<char*> (cli.c_str()) };
    for (const auto& a : args)
        argv.push_back (const_cast<char*> (a.c_str()));
    argv.push_back (nullptr);

    RunStats stats;
    const double start = nowMs();
    pid_t pid = -1;
    const int rc = posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (rc != 0)
        return stats;

    int status = 0;
    rusage usage {};
    while (wait4 (pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    stats.ms = nowMs() - start;
    stats.cpuMs = msOf (usage.ru_utime) + msOf (usage.ru_stime);
    stats.peakMiB = (double) usage.ru_maxrss / 1024.0; // kibibytes on Linux
    stats.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
    return stats;
}

bool readAll (int fd, void* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t r = read (fd, static_cast<char*> (data) + done, size - done);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += (size_t) r;
    }
    return true;
}

bool writeAll (int fd, const void* data, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t w = write (fd, static_cast<const char*> (data) + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += (size_t) w;
    }
    return true;
}

/** A small process that starts the KelvoCli runs. The peak memory the system reports for a
    program includes the largest size the process that started it ever had, and this one
    grows by FFTW's buffers; the launcher is split off first, while this process is small,
    and stays small. */
class Launcher
{
public:
    Launcher()
    {
        int requests[2], results[2];
        if (pipe (requests) != 0 || pipe (results) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close (requests[1]);
            close (results[0]);
            serve (requests[0], results[1]);
            _exit (0);
        }
        close (requests[0]);
        close (results[1]);
        toLauncher = requests[1];
        fromLauncher = results[0];
    }

    ~Launcher()
    {
        if (toLauncher >= 0)
            close (toLauncher);
        if (fromLauncher >= 0)
            close (fromLauncher);
        if (pid > 0)
            waitpid (pid, nullptr, 0);
    }

    /** runCli() in the launcher. */
    RunStats run (const std::string& cli, const std::vector<std::string>& args)
    {
        std::string request = cli + '\0';
        for (const auto& a : args)
            request += a + '\0';
        const uint32_t size = (uint32_t) request.size();
        RunStats stats;
        if (pid <= 0 || ! writeAll (toLauncher, &size, sizeof size) || ! writeAll (toLauncher, request.data(), size)
            || ! readAll (fromLauncher, &stats, sizeof stats))
            return {};
        return stats;
    }

private:
    static void serve (int requests, int results)
    {
        for (;;)
        {
            uint32_t size = 0;
            if (! readAll (requests, &size, sizeof size))
                return;
            std::string request (size, '\0');
            if (! readAll (requests, request.data(), size))
                return;

            std::vector<std::string> words;
            for (size_t start = 0; start < request.size();)
            {
                const size_t end = request.find ('\0', start);
                words.push_back (request.substr (start, end - start));
                start = end + 1;
            }
            const std::string cli = words.empty() ? std::string() : words.front();
            const RunStats stats = runCli (cli, std::vector<std::string> (words.begin() + (words.empty() ? 0 : 1), words.end()));
            if (! writeAll (results, &stats, sizeof stats))
                return;
        }
    }

    pid_t pid = -1;
    int toLauncher = -1, fromLauncher = -1;
};

bool installed (const std::string& spec)
{
    return spec.rfind ("ref#", 0) == 0 || kelvo::test::plugins::installed (spec);
}

std::vector<std::string> measureArgs (const Model& model, const std::string& only)
{
    std::vector<std::string> args { "measure", model.spec, "--out=" + outFolder() + "/bench.json" };
    if (! only.empty())
        args.push_back ("--only=" + only);
    return args;
}

/** Median time of cached fast-sweep requests to one server, ms; NaN when serving failed. */
double cachedFastSweep (const std::string& cli, const Model& model, int requests)
{
    kelvo::test::ServeSession server (cli, "/dev/null");
    const std::string request = "measure\t" + model.spec + "\t--only=sweep\t--fast\t--out=" + outFolder() + "/serve.json\n";

    // The first request opens the chain; the timed ones find it in the cache.
    if (! server.started() || server.request (request) != "ok\n")
        return std::nan ("");

    std::vector<double> times;
    for (int i = 0; i < requests; ++i)
    {
        const double start = nowMs();
        if (server.request (request) != "ok\n")
            return std::nan ("");
        times.push_back (nowMs() - start);
    }
    return median (times);
}

/** What the rounds collect for one model. */
struct Samples
{
    std::map<std::string, std::vector<double>> ms;      // run -> wall times
    std::map<std::string, std::vector<double>> cpuMs;   // run -> CPU times
    std::map<std::string, double> peakMiB;              // run -> largest peak memory
    std::map<std::string, std::vector<double>> floorMs; // group -> FFTW times
    std::vector<double> wholeFloorMs;
    std::vector<std::string> failed;
};

/** a / b as text, "-" where the floor is too small to divide by. */
std::string ratioText (double a, double b)
{
    char text[32] = "-";
    if (b > 0.05)
        std::snprintf (text, sizeof text, "%.2f", a / b);
    return text;
}

void report (const std::string& cli, const Model& model, Samples& s, int rounds)
{
    const std::string m = model.label;

    /** A group's own time out of a set of runs: its run less start-up; "thd" and "scope" less
        the full sweep too, which the whole run measures once for all three. */
    struct Own
    {
        std::map<std::string, std::vector<double>>& runs;

        double operator() (const std::string& group) const
        {
            const double base = median (runs["none"]);
            double own = median (runs[group]) - base;
            if (group == "thd" || group == "scope")
                own -= median (runs["sweep"]) - base;
            return own;
        }
    };
    const Own wall { s.ms }, cpu { s.cpuMs };
    const double wallBase = median (s.ms["none"]), cpuBase = median (s.cpuMs["none"]);
    const double wallAll = median (s.ms["all"]), cpuAll = median (s.cpuMs["all"]);
    const double wholeFloor = median (s.wholeFloorMs);

    std::printf ("\n%s with %s, median of %d rounds\n", m.c_str(), cli.c_str(), rounds);
    std::printf ("  %-10s %9s %7s %10s %11s %10s %11s %9s\n", "group", "CPU (ms)", "share", "wall (ms)", "floor (ms)",
                 "CPU ratio", "wall ratio", "peak MiB");
    for (const char* g : kGroups)
    {
        const double c = cpu (g), w = wall (g), floor = median (s.floorMs[g]);
        std::printf ("  %-10s %9.0f %6.1f%% %10.0f %11.1f %10s %11s %9.1f\n", g, c, 100.0 * c / (cpuAll - cpuBase), w,
                     floor, ratioText (c, floor).c_str(), ratioText (w, floor).c_str(), s.peakMiB[g]);
    }
    std::printf ("  %-10s %9.0f %7s %10.0f %11s %10s %11s %9.1f\n", "(start-up)", cpuBase, "", wallBase, "", "", "",
                 s.peakMiB["none"]);
    std::printf ("  %-10s %9.0f %7s %10.0f %11.1f %10.2f %11.2f %9.1f\n", "every", cpuAll, "", wallAll, wholeFloor,
                 cpuAll / wholeFloor, wallAll / wholeFloor, s.peakMiB["all"]);

    const double fast = cachedFastSweep (cli, model, 9);
    std::printf ("  cached fast-sweep request %.1f ms\n", fast);

    const bool ratioOk = cpuAll / wholeFloor <= kGoalCpuRatio;
    double peak = 0.0;
    for (const auto& [key, mib] : s.peakMiB)
        peak = std::max (peak, mib);
    const bool memoryOk = peak < kGoalMemoryMiB;
    const bool fastOk = fast < kGoalCachedFastMs;
    std::printf ("  every group %.0f ms of CPU = %.2f x the FFTW floor: %s (goal: within %.1fx); wall %.0f ms = %.2f x\n",
                 cpuAll, cpuAll / wholeFloor, ratioOk ? "within goal" : "OUTSIDE GOAL", kGoalCpuRatio, wallAll,
                 wallAll / wholeFloor);
    std::printf ("  peak resident memory %.1f MiB: %s (goal: under %.0f MiB)\n", peak,
                 memoryOk ? "within goal" : "OUTSIDE GOAL", kGoalMemoryMiB);
    std::printf ("  cached fast sweep %.1f ms: %s (goal: under %.0f ms)\n", fast,
                 fastOk ? "within goal" : "OUTSIDE GOAL", kGoalCachedFastMs);
    for (const auto& f : s.failed)
        std::printf ("  FAILED: %s\n", f.c_str());
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGPIPE, SIG_IGN);
    Launcher launcher; // first, while this process is small

    int rounds = 5;
    std::string only;
    std::vector<std::string> clis { kThisCli };
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a.rfind ("--rounds=", 0) == 0)
            rounds = std::max (1, std::atoi (a.c_str() + 9));
        else if (a.rfind ("--model=", 0) == 0)
            only = a.substr (8);
        else if (a.rfind ("--before=", 0) == 0)
            clis.insert (clis.begin(), a.substr (9));
        else
        {
            std::fprintf (stderr, "usage: %s [--rounds=N] [--model=ref#3|ZamEQ2] [--before=KelvoCli]\n", argv[0]);
            return 1;
        }
    }

    // Every group's transforms, and the whole run's: the groups' own, the full sweep once.
    std::map<std::string, TransformList> lists;
    TransformList whole;
    for (const char* g : kGroups)
    {
        lists[g] = groupTransforms (g);
        whole.insert (whole.end(), lists[g].begin(), lists[g].end());
    }
    Floor floor;

    for (const auto& model : kModels)
    {
        if (! only.empty() && only != model.label)
            continue;
        if (! installed (model.spec))
        {
            std::printf ("\n%s: not installed, skipped\n", model.label);
            continue;
        }

        // One run of each kind by each program, and every floor, per round.
        std::vector<std::pair<std::string, std::string>> runs { { "all", "" }, { "none", "," } };
        for (const char* g : kGroups)
            runs.push_back ({ g, g });

        std::vector<Samples> samples (clis.size());
        for (int r = 0; r < rounds; ++r)
        {
            for (const auto& [key, groups] : runs)
                for (size_t c = 0; c < clis.size(); ++c)
                {
                    const RunStats stats = launcher.run (clis[c], measureArgs (model, groups));
                    if (! stats.ok)
                    {
                        samples[c].failed.push_back (key);
                        continue;
                    }
                    samples[c].ms[key].push_back (stats.ms);
                    samples[c].cpuMs[key].push_back (stats.cpuMs);
                    samples[c].peakMiB[key] = std::max (samples[c].peakMiB[key], stats.peakMiB);
                }
            for (auto& s : samples)
            {
                for (const auto& [g, list] : lists)
                    s.floorMs[g].push_back (floor.time (list));
                s.wholeFloorMs.push_back (floor.time (whole));
            }
            std::fprintf (stderr, "%s: round %d of %d done\n", model.label, r + 1, rounds);
        }
        for (size_t c = 0; c < clis.size(); ++c)
            report (clis[c], model, samples[c], rounds);
    }

    const std::string folder = outFolder();
    std::remove ((folder + "/bench.json").c_str());
    std::remove ((folder + "/serve.json").c_str());
    ::rmdir (folder.c_str());
    return 0;
}
