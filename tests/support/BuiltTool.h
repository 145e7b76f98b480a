#pragma once

#include "RunProcess.h"
#include "ToolSettings.h"

#include <juce_core/juce_core.h>

namespace kelvo::test
{

/** The tool a processor or a worker of a test drives: the KelvoCli of this build. (The
    plug-in's own default, KelvoCli beside the file that holds the code, would be looked for
    beside the test's executable.) The processor also opens each plug-in module in it before
    it loads the module. */
inline ui::ToolSettings builtToolSettings()
{
    ui::ToolSettings tool;
    tool.program = juce::File (cliPath());
    return tool;
}

} // namespace kelvo::test
