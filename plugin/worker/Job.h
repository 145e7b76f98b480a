#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** One unit of the worker's work: a command line for KelvoCli and what it is for.

    A value type, copied whole: the worker hands copies to every notice it posts.
*/
struct Job
{
    int target = 0;          // what is measured: 0 chain A, 1 chain B, 2 their difference A-B
    juce::String kind;       // "measure" or "check"; also the second part of the result file name
    juce::StringArray args;  // the tool's arguments, the first one being `kind`
    juce::String only;       // measurement groups joined by ","; empty for all; "checks" for a check job
    juce::int64 sig = 0;     // signature of the configuration measured
    bool fast = false;       // a quick measurement ("--fast" among the arguments)

    /** Why the job cannot run as planned (a hosted plug-in's state file could not be
        written): when set, the worker reports the job as failed with this text and never
        starts KelvoCli for it, rather than measuring the plug-in in some other state. */
    juce::String error;
};

/** The letter of a job's target in status texts and result file names: "A", "B", or "D" for
    the difference A-B. */
inline juce::String targetTag (int target)
{
    return target == 0 ? "A" : target == 1 ? "B" : "D";
}

} // namespace kelvo::ui
