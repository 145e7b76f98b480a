#include "MeasureMemory.h"

#include "Options.h"

#include "Device.h"
#include "MemoryNeed.h"

#include <cmath>

namespace kelvo::cli
{

namespace
{
    /** The document the run builds as it goes, and its text when it is written: a few
        megabytes at most, whatever the settings (its curves have fixed numbers of points,
        its traces a few periods). */
    constexpr uint64_t kDocumentBytes = uint64_t (32) << 20;

    /** The longest delay the difference device can be given, in seconds: the latencies are
        found within the latency sweep's response, which reaches no further than its tail and
        half-way back to its second harmonic (well under a second either way). */
    constexpr double kLongestDelaySeconds = 2.0;

    /** The difference device, held for the whole run: per channel a copy of a block and the
        delay lines of both chains. */
    uint64_t differenceBytes (const MeasureRequest& s)
    {
        if (! s.diff)
            return 0;
        const auto delay = (uint64_t) std::ceil (kLongestDelaySeconds * s.fs);
        return (uint64_t) kMaxChannels * bytesOf<float> ((uint64_t) s.block + 2 * delay);
    }

    uint64_t mebibytes (uint64_t bytes)
    {
        return (bytes + (uint64_t (1) << 20) - 1) >> 20;
    }
}

MemoryNeed stepsNeed (const MeasureRequest& request, const MeasurePlan& plan)
{
    MemoryNeed steps;
    for (const auto* stage : { &plan.alignment, &plan.measurement })
        for (const MeasureStep* step : *stage)
            steps = then (steps, step->need (request));
    return steps;
}

uint64_t memoryNeed (const MeasureRequest& request, const MeasurePlan& plan)
{
    return stepsNeed (request, plan).peak + differenceBytes (request) + kDocumentBytes;
}

uint64_t memoryNeed (const MeasureRequest& request)
{
    return memoryNeed (request, planMeasure (request));
}

bool withinMemoryBudget (const MeasureRequest& request, const MeasurePlan& plan, uint64_t budget)
{
    const uint64_t need = memoryNeed (request, plan);
    if (need <= budget)
        return true;
    return reportFailure (utf8 ("измерению нужно ") + juce::String ((juce::int64) mebibytes (need))
                          + utf8 (" МБ памяти, допустимо не больше ") + juce::String ((juce::int64) (budget >> 20))
                          + utf8 (" МБ"));
}

bool withinMemoryBudget (const MeasureRequest& request, uint64_t budget)
{
    return withinMemoryBudget (request, planMeasure (request), budget);
}

} // namespace kelvo::cli
