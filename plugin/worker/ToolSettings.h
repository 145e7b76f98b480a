#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** "KelvoCli" in the folder of the executable file that holds this code: the plug-in's own
    module inside a plug-in, the program itself elsewhere. The tool must be installed there. */
juce::File toolBesideExecutable();

/** The command-line tool the worker drives (and that opens plug-in modules before the
    plug-in does, ModuleProbe.h), and how long it may take.

    The defaults are the plug-in's; tests point `program` at a built tool or at a stub and
    shorten the limits, so that a time-out takes a fraction of a second.
*/
struct ToolSettings
{
    juce::File program = toolBesideExecutable();
    juce::uint32 replyLimitMs = 300000;  // a serve request unanswered for longer: "timeout"
    juce::uint32 checkLimitMs = 299999;  // a check child still running after this: killed, "timeout"
    juce::uint32 probeLimitMs = 10000;   // a module not opened by the tool's probe within this: killed, refused
    int stepMs = 50;                     // longest single wait: how soon a stop request is seen
};

} // namespace kelvo::ui
