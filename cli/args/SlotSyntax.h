#pragma once

#include "ToolProtocol.h"

#include <juce_core/juce_core.h>

/** The text form of a chain on the command line.

    A slot is written as a head, a plug-in file path or "ref#" and a reference-model
    number, optionally followed by parts each introduced by "::": "state=" and a state file,
    or a parameter setting Name=value (the name runs to the last "="). A chain is the
    positional plug-in argument (for chain A) followed by every "--slot=" value (chain A) or
    "--slot-b=" value (chain B), in order, at most kMaxSlots of them. The spellings and the
    limit are those the plug-in writes its jobs with (ToolProtocol.h).
*/
namespace kelvo::cli
{

using tool::kMaxSlots;

/** Option prefixes of the two chains. */
inline constexpr const char* kSlotPrefix = tool::option::kSlot;
inline constexpr const char* kSlotBPrefix = tool::option::kSlotB;

/** Head and parts of one slot text: element 0 the head, then the parts. Empty
    pieces (a doubled or trailing "::") are dropped; there is no quoting. */
juce::StringArray splitSpec (const juce::String& spec);

} // namespace kelvo::cli
