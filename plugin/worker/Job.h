#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** One unit of the worker's work: a command line for KelvoCli and what it is for.

    A value type, copied whole: the worker hands copies to every notice it posts.
*/
struct Job
{
    juce::String tag;        // "A", "B" or "D"; also the first part of the result file name
    juce::String kind;       // "measure" or "check"; also the second part of the result file name
    juce::StringArray args;  // the tool's arguments, the first one being `kind`
    juce::String only;       // measurement groups joined by ","; empty for all; "checks" for a check job
    juce::int64 sig = 0;     // signature of the configuration measured

    /** Why the job cannot run as planned (a hosted plug-in's state file could not be
        written): when set, the worker reports the job as failed with this text and never
        starts KelvoCli for it, rather than measuring the plug-in in some other state. */
    juce::String error;
};

} // namespace kelvo::ui
