#pragma once

#include "ToolSettings.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvo::ui
{

/** What a finished job hands to its done notice: success, and the result document's text
    or the failure's text. */
struct JobOutcome
{
    bool ok = false;
    juce::String text;
};

/** Runs one check job as a one-shot child: the tool's path, `args`, then "--out=" and the
    full path of `outFile`. Standard output is discarded; standard error is read while the
    child runs (so a child that writes a lot never stalls on a full pipe), and its last line
    is kept.

    - The child cannot be started: "KelvoCli not found".
    - Still running after the tool's check limit, or when `shouldStop` returns true: killed,
      reaped, "timeout".
    - Ended: when anything is at `outFile` (whatever the exit status), what readResultFile
      makes of it: success with the text of a regular file within the readers' limit, a short
      failure otherwise; when nothing is, failure with the last line of its standard error, or
      "KelvoCli left no result file" when it wrote none.

    Waits at most the tool's step at a time, so a stop request is seen that fast. */
JobOutcome runCheckChild (const ToolSettings& tool, const juce::StringArray& args, const juce::File& outFile,
                          const std::function<bool()>& shouldStop);

/** The text after the last line break of `text` trimmed at both ends (all of it when it has
    no line break). */
juce::String lastLine (const juce::String& text);

} // namespace kelvo::ui
