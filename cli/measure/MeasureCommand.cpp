#include "Commands.h"
#include "ConsoleText.h"
#include "MeasureDocument.h"
#include "MeasureMemory.h"
#include "MeasurePlan.h"
#include "MeasureReport.h"
#include "MeasureRunState.h"
#include "MeasureValues.h"
#include "OpenChain.h"
#include "OpenedChains.h"
#include "Options.h"

#include "ChannelView.h"
#include "DiffDevice.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

/*  KelvoCli measure: one measurement run of a chain, or of the difference of two chains.

    The run takes the steps of its plan (MeasurePlan.h), the same plan its memory budget was
    worked out from: with a difference, each chain's latency first, which the difference is
    aligned by; then the groups in their fixed order on a view of the measured device (left,
    right, mid or side), each printing its short Russian line and setting its keys of the
    document, which is written whole at the end.
*/
namespace kelvo::cli
{

namespace
{
    /** The view of a channel text: exactly "R", "M" or "S"; anything else is the left channel. */
    int viewMode (const juce::String& channel)
    {
        if (channel == "R") return ChannelView::right;
        if (channel == "M") return ChannelView::mid;
        if (channel == "S") return ChannelView::side;
        return ChannelView::left;
    }

    /** The latency a chain's latency sweep measured, in whole samples; none when the chain
        gave no output (or was not measured). */
    std::optional<int> latencyOf (const std::optional<SweepResult>& sweep)
    {
        return sweep ? measuredLatency (sweep->latency_measured) : std::nullopt;
    }

    void runSteps (const std::vector<const MeasureStep*>& steps, MeasureRunState& run)
    {
        for (const MeasureStep* step : steps)
            step->run (run);
    }
}

int measure (const MeasureRequest& s)
{
    const MeasurePlan plan = planMeasure (s);

    // A run that would not fit is refused before anything is opened or measured.
    if (! withinMemoryBudget (s, plan))
        return kExitFailed;

    // Both chains are held for the whole run: opening B may empty the cache, and A must not
    // go with it while it is being measured.
    const std::shared_ptr<Opened> chainA = openChainCached (s.chainA, s.fs, s.block);
    if (chainA == nullptr)
        return kExitNoChain;

    std::shared_ptr<Opened> chainB;
    if (s.diff)
    {
        chainB = openChainCached (s.chainB, s.fs, s.block);
        if (chainB == nullptr)
            return kExitNoChain;
    }

    MeasureRunState run { s, chainA->chain, chainB != nullptr ? &chainB->chain : nullptr };
    runSteps (plan.alignment, run);

    DocumentHead head;
    std::unique_ptr<DiffDevice> difference;
    if (s.diff)
    {
        // The earlier chain waits for the later one, so both reach the difference together. A
        // chain without output has no latency to wait for.
        head.latencyA = latencyOf (run.latencyA);
        head.latencyB = latencyOf (run.latencyB);
        const int a = head.latencyA.value_or (0), b = head.latencyB.value_or (0);
        difference = std::make_unique<DiffDevice> (&chainA->chain, &chainB->chain, std::max (0, b - a), std::max (0, a - b));
    }

    Device& measured = difference != nullptr ? static_cast<Device&> (*difference) : chainA->chain;
    ChannelView view (&measured, viewMode (s.channel));

    head.plugin = measured.name();
    head.slots = (int) chainA->devices.size();
    head.channel = s.channel;
    head.diff = s.diff;
    head.file = s.plugin;
    head.fs = s.fs;
    head.block = s.block;
    head.level = s.level;
    head.measuredAt = juce::Time::getCurrentTime().toISO8601 (true);
    head.passedThrough = passedThrough (chainA->devices, "A");
    if (chainB != nullptr)
        head.passedThrough.addArray (passedThrough (chainB->devices, "B"));

    run.view = &view;
    run.document = documentHead (head);
    runSteps (plan.measurement, run);

    if (s.out.isNotEmpty())
    {
        // A document that was asked for and not written is a failure, not a silent success:
        // the client would otherwise read an old file, or none, as this run's result.
        const auto written = writeJsonFile (run.document, s.out);
        if (written.failed())
        {
            std::fflush (stdout); // the run's report first, then why it has no document
            reportFailure (written.getErrorMessage());
            return kExitFailed;
        }
        print (writtenLine (s.out));
    }

    return kExitOk;
}

} // namespace kelvo::cli
