#pragma once

#include "MeasurePlan.h"
#include "MeasureRequest.h"

#include <cstdint>

/** What a measure run needs of memory, and the budget it must stay within. */
namespace kelvo::cli
{

/** The most memory a measure run may need, in bytes. The signals grow with the sample rate
    and the impulse-response tail; a run whose buffers would pass this is refused before
    anything is opened or measured, rather than exhausting the machine it shares with a DAW
    (the plug-in's serving child runs beside the host). */
inline constexpr uint64_t kMemoryBudgetBytes = uint64_t (2) << 30;

/** What the steps of `plan` need (MemoryNeed.h) for `request`, taken one after another in
    run order, each beside what the earlier ones keep (the transforms' tables, the run's sweep
    figures). */
MemoryNeed stepsNeed (const MeasureRequest& request, const MeasurePlan& plan);

/** What a run of `request` taking the steps of `plan` needs: its steps (stepsNeed()) and what
    the whole run holds beside them (the difference device's buffers, the document). What the
    hosted plug-ins allocate for themselves is not counted. */
uint64_t memoryNeed (const MeasureRequest& request, const MeasurePlan& plan);

/** What a run of `request` needs: memoryNeed() of its own plan, planMeasure (request). */
uint64_t memoryNeed (const MeasureRequest& request);

/** True when memoryNeed (request, plan) stays within `budget`. Otherwise false, with one line
    that names the need on standard error and in gLastError. */
bool withinMemoryBudget (const MeasureRequest& request, const MeasurePlan& plan, uint64_t budget = kMemoryBudgetBytes);

/** withinMemoryBudget() of the request's own plan. */
bool withinMemoryBudget (const MeasureRequest& request, uint64_t budget = kMemoryBudgetBytes);

} // namespace kelvo::cli
