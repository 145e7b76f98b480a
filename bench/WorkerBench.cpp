// Round trip of one cached measure job through the plug-in's worker, against the same
// request sent straight to `KelvoCli serve`.
//
// The job is what the live mode sends most: the fast sweep of the peaking-EQ reference model
// (ref#3), whose chain the serving child already holds open. Three ways, each timed 20 times:
//
//  - direct: the request line written to a serving KelvoCli and its reply read back;
//  - client: the worker's serve client alone (ServeClient::run), on this thread;
//  - worker: a batch of that one job handed to the worker thread, until its done notice,
//    with the result document's text, runs on the message thread; this thread waits for
//    messages the way a host's event loop does.
//
// The three run in turn within each round, so that a machine shared with other work loads
// them alike; the figures are medians, and the worker's cost is the median of its per-round
// differences to the direct request. Goal: the worker adds at most a few milliseconds.

#include "ServeSession.h"
#include "Worker.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
// The framework's own blocking step of the message loop: waits for the next message and
// dispatches it, as the event loop of a host does (the public loop polls with 1 ms sleeps).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double kGoalExtraMs = 3.0;
constexpr int kRounds = 20;

using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

/** Runs the message loop until `done` holds. */
template <typename Done>
void pumpUntil (Done done)
{
    while (! done())
        juce::dispatchNextMessageOnSystemQueue (false);
}

/** The three ways to the same serving tool, each with its own serve child. */
class RoundTrips
{
public:
    explicit RoundTrips (const juce::File& workFolder)
        : folder (workFolder),
          direct (KELVO_CLI_PATH, "/dev/null"),
          client (tool()),
          worker (tool())
    {
        job = { 0, "measure", args(), "sweep", 1, true, {} };
        worker.onDone = [this] (const kelvo::ui::Job&, bool ok, const juce::String&) { lastOk = ok; ++done; };
        worker.onIdle = [this] { ++idle; };
    }

    /** Each way's first request opens the chain; false when one fails. */
    bool warmUp() { return viaDirect() >= 0 && viaClient() >= 0 && viaWorker() >= 0; }

    /** Milliseconds of one round trip, or -1 when it failed. */
    double viaDirect()
    {
        const std::string line = (args().joinIntoString ("\t") + "\t--out=" + folder.getChildFile ("direct.json").getFullPathName() + "\n").toStdString();
        const auto start = Clock::now();
        const bool ok = direct.started() && direct.request (line) == "ok\n";
        return ok ? msSince (start) : -1.0;
    }

    double viaClient()
    {
        juce::String error;
        const auto start = Clock::now();
        const bool ok = client.run (args(), folder.getChildFile ("client.json"), error, [] { return false; });
        return ok ? msSince (start) : -1.0;
    }

    double viaWorker()
    {
        const int doneBefore = done, idleBefore = idle;
        worker.jobs = { job };

        const auto start = Clock::now();
        worker.startThread();
        pumpUntil ([&] { return done > doneBefore; });
        const double ms = msSince (start);

        // The batch ends before the next one may start.
        pumpUntil ([&] { return idle > idleBefore; });
        worker.waitForThreadToExit (-1);
        return lastOk ? ms : -1.0;
    }

private:
    static juce::StringArray args()
    {
        return { "measure", "--level=-12.0", "--channel=L", "--fs=48000", "--only=sweep", "--fast", "--slot=ref#3" };
    }

    static kelvo::ui::ToolSettings tool()
    {
        kelvo::ui::ToolSettings settings;
        settings.program = juce::File (KELVO_CLI_PATH);
        return settings;
    }

    juce::File folder;
    kelvo::test::ServeSession direct;
    kelvo::ui::ServeClient client;
    kelvo::ui::Worker worker;
    kelvo::ui::Job job;
    int done = 0, idle = 0;
    bool lastOk = false;
};
} // namespace

int main()
{
    std::signal (SIGPIPE, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI framework;

    const juce::File folder = juce::File::createTempFile ("kelvo-worker-bench");
    folder.createDirectory();

    int status = 0;
    {
        RoundTrips trips (folder);
        if (! trips.warmUp())
        {
            std::fprintf (stderr, "a cached request failed\n");
            status = 1;
        }

        std::vector<double> direct, client, worker, extra;
        for (int round = 0; round < kRounds && status == 0; ++round)
        {
            const double d = trips.viaDirect(), c = trips.viaClient(), w = trips.viaWorker();
            if (d < 0 || c < 0 || w < 0)
            {
                std::fprintf (stderr, "round %d failed\n", round);
                status = 1;
                break;
            }
            direct.push_back (d);
            client.push_back (c);
            worker.push_back (w);
            extra.push_back (w - d);
        }

        if (status == 0)
        {
            std::printf ("cached fast sweep of ref#3, median of %d round trips each:\n", kRounds);
            std::printf ("  straight to KelvoCli serve    %7.2f ms\n", median (direct));
            std::printf ("  worker's serve client alone   %7.2f ms\n", median (client));
            std::printf ("  whole worker, to its notice   %7.2f ms\n", median (worker));
            const double added = median (extra);
            std::printf ("the worker adds %.2f ms (median of the per-round differences): %s (goal: at most %.0f ms)\n",
                         added, added <= kGoalExtraMs ? "within goal" : "OUTSIDE GOAL", kGoalExtraMs);
        }
    }

    folder.deleteRecursively();
    return status;
}
