#pragma once

#include "CheckChild.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace kelvo::ui
{

/** The text of a job's result file, read so that nothing left at its name can hold the worker
    or fill the host's memory: the name is opened without following a symbolic link and
    without waiting (a FIFO would otherwise block the open until someone writes), and only a
    regular file no larger than the result readers' document limit is read, at most that many
    bytes even when it grows meanwhile.

    - Nothing at that name: no outcome (the caller says why there is no result).
    - A regular file within the limit: success with its text.
    - Anything else: failure with a short fixed text that never quotes the file: "result file
      not a regular file" (a link, a FIFO, a device, a folder), "result file too large
      (N bytes)", "result file unreadable". */
std::optional<JobOutcome> readResultFile (const juce::File& file);

} // namespace kelvo::ui
