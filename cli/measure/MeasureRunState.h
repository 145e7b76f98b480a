#pragma once

#include "JsonWriting.h"
#include "MeasureRequest.h"

#include "Device.h"
#include "RefModels.h"
#include "SweepResult.h"

#include <optional>

namespace kelvo::cli
{

/** What the steps of one measure run share (MeasurePlan.h): what it was asked for, the
    devices it measures, the document it builds as the steps run, and what one step measured
    that a later one reads. The command makes it, runs the plan's alignment steps, makes the
    measured device and its view from the chains, starts the document, and runs the plan's
    measurement steps. */
struct MeasureRunState
{
    MeasureRunState (const MeasureRequest& asked, Device& a, Device* b) : request (asked), chainA (a), chainB (b) {}

    const MeasureRequest& request;
    Device& chainA;           // the chains themselves, which only the alignment steps measure
    Device* chainB = nullptr; // with --diff only

    // Every measurement step measures this: the channel view of the measured device (the
    // difference of the chains, or chain A), set once the alignment steps have run.
    Device* view = nullptr;

    // The identity, measured with the same settings wherever a detection limit is derived.
    ref::Gain identity { 1.0 };

    // The document, its head first (set with the view); each step sets its keys in run order.
    JsonObject document;

    // The latency sweep of each chain of a difference, which aligns it (its figures only).
    std::optional<SweepResult> latencyA, latencyB;

    // The run's one sweep, fast or full (its figures only), for the "sweep" entry, the THD
    // curve and the scope; none when no step of the run needs one.
    std::optional<SweepResult> sweep;
};

} // namespace kelvo::cli
