#pragma once

#include "Host.h"
#include "JobRunner.h"
#include "Session.h"

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

namespace kelvo::test
{

/** A Host for planning: state files named as the processor names them (under /work), edit
    counts and the sample rate set by the test, a chosen failure for one slot's state, and a
    record of the rebuilds asked for. */
class FakeHost : public ui::Host
{
public:
    void chainChanged (int chain) override { rebuilds.add (juce::String (chain)); }

    juce::String slotStateArg (int chain, int slot, juce::String& error) override
    {
        stateCalls.add (juce::String (chain) + ":" + juce::String (slot));
        if (failing == std::make_pair (chain, slot))
        {
            error = "cannot write the state file of slot " + juce::String (slot + 1);
            return {};
        }
        return "::state=/work/state-" + juce::String (chain == 0 ? "A" : "B") + "-" + juce::String (slot) + ".bin";
    }

    void showSlotEditor (int, int) override {}
    void setPlaying (int) override {}
    juce::int64 editCount (int chain) override { return edits[(size_t) chain]; }
    double sampleRate() override { return rate; }

    std::array<juce::int64, 2> edits {};
    double rate = 48000.0;
    std::pair<int, int> failing { -1, -1 };  // the (chain, slot) whose state cannot be written
    juce::StringArray rebuilds;
    juce::StringArray stateCalls;
};

/** Takes the Session's batches instead of the worker: keeps them, and says it is running
    while the test wants it to. */
class FakeRunner : public ui::JobRunner
{
public:
    bool isRunning() override { return running; }
    void start (std::vector<ui::Job> batch) override { batches.push_back (std::move (batch)); }

    /** The jobs of the last batch, one line each: tag, kind, then the arguments, separated
        by spaces ("A measure measure --level=-12.0 ..."). */
    juce::StringArray lastBatch() const
    {
        juce::StringArray lines;
        if (! batches.empty())
            for (const auto& job : batches.back())
                lines.add (kelvo::ui::targetTag (job.target) + " " + job.kind + " " + job.args.joinIntoString (" "));
        return lines;
    }

    bool running = false;
    std::vector<std::vector<ui::Job>> batches;
};

/** A Session with a FakeHost, a FakeRunner and a clock the test moves (ms). */
struct PlannerFixture
{
    PlannerFixture()
    {
        session.host = &host;
        session.setRunner (&runner);
        session.clock = [this] { return now; };
    }

    ~PlannerFixture() { session.setRunner (nullptr); }

    /** Runs one tick at `ms` and returns how many batches were handed over by it (0 or 1). */
    size_t tickAt (double ms)
    {
        now = ms;
        const size_t before = runner.batches.size();
        session.tick();
        return runner.batches.size() - before;
    }

    /** Reports every job of the last batch done with `text` for measure jobs and
        `checkText` for check jobs, then the batch idle: what the worker's notices do. */
    void finishBatch (const juce::String& text, const juce::String& checkText = {}, bool ok = true)
    {
        for (const auto& job : runner.batches.back())
        {
            session.jobStarted (job);
            session.jobDone (job, ok, job.kind == "check" ? checkText : text);
        }
        session.batchIdle();
    }

    FakeHost host;
    FakeRunner runner;
    double now = 0.0;
    ui::Session session;
};

} // namespace kelvo::test
