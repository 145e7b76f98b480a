#pragma once

#include "MeasureRequest.h"
#include "MemoryNeed.h"

#include <vector>

/** The plan of a measure run: the steps it takes, in the order it takes them, each with when
    it is taken, what it runs and what that needs of memory. The command runs a plan's steps
    and the memory budget sums the needs of the same plan (MeasureMemory.h), so what a run does
    and what it is allowed to hold cannot part. Adding a measurement group is its name in
    MeasureGroups.h and its step, with when it is taken, its runner and its need, in the one
    list of steps in MeasurePlan.cpp, whose order is the run's. */
namespace kelvo::cli
{

struct MeasureRunState;

/** One step of a measure run: one group, or what several groups share (the run's one sweep,
    the sweep's entry in the document), or the latency sweep of one chain of a difference. */
struct MeasureStep
{
    /** What a step measures: each chain alone, before the measured device is made from them
        (the latency sweeps a difference is aligned by), or the view of the measured device,
        once it is made and the document started. */
    enum class Stage { alignment, measurement };

    const char* name; // the group's name for a group's own step, otherwise what the step is
    Stage stage;
    bool (*taken) (const MeasureRequest& request);       // whether a run of `request` takes it
    void (*run) (MeasureRunState& run);                  // measures, prints its lines, sets its keys
    MemoryNeed (*need) (const MeasureRequest& request);  // what run() holds for `request`
};

/** The steps one run takes, in run order: every step of the list whose taken() holds. */
struct MeasurePlan
{
    std::vector<const MeasureStep*> alignment;   // Stage::alignment: with --diff, on each chain
    std::vector<const MeasureStep*> measurement; // Stage::measurement: on the measured device's view
};

/** The plan of a run of `request`: which steps, in which order. */
MeasurePlan planMeasure (const MeasureRequest& request);

} // namespace kelvo::cli
