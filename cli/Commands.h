#pragma once

#include "CheckRequest.h"
#include "MeasureRequest.h"
#include "ToolProtocol.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kelvo::ui { struct LibEntry; }

/** The five commands of KelvoCli, and the plug-in's own probe. Each returns its exit status; measure and check take the
    request read from their command line (dispatch(), and serve() for each served line). */
namespace kelvo::cli
{

int measure (const MeasureRequest& request);
int check (const CheckRequest& request);
int serve();
int selftest (const juce::String& referencePath);
int library();

/** The answer line of `probe` starts with this, followed by "ok", "own" or "none"
    (ToolProtocol.h, which the plug-in reads the answer by). */
inline constexpr const char* kProbeAnswerPrefix = tool::probe::kAnswerPrefix;

/** `probe <bundle> [--fs= --block= --answer-fd= --parent= --limit-ms=]`, for the plug-in,
    which opens no module in the host before this has: opens the bundle's module as the
    plug-in would host it, at the host's rate and block size, and writes one answer line to
    the descriptor --answer-fd= names (standard output when none is named): "ok" (it opened,
    made its first plug-in, played a silent block and freed it), "own" (it holds "Quorvex
    Kelvo FX" itself, not made) or "none" (no plug-in that opens). A module that crashes,
    ends the process or hangs leaves no answer. The probe ends when the process --parent=
    names goes, and after --limit-ms= in any case. Status 0 with an answer; 1 for a command
    line it refuses or a parent already gone. */
int probe (const juce::StringArray& args);

/** The lines `library` prints: vendor, name and formats ("VST3", "AU" or "VST3, AU") of each
    entry, in columns of 22 and 34 bytes separated by " | ". */
std::string libraryListing (const std::vector<ui::LibEntry>& entries);

/** Dispatches one command line (command word first): reads it once and runs its command. A
    one-shot measure or check whose --out= names standard output's own file gets that output
    for its document (keepStandardOutputForDocument()). */
int dispatch (const juce::StringArray& args);

} // namespace kelvo::cli
