#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

/** The text form of a chain on the command line.

    A slot is written as a head, a plug-in file path or "ref#" and a reference-model
    number, optionally followed by parts each introduced by "::": "state=" and a state file,
    or a parameter setting Name=value (the name runs to the last "="). A chain is the
    positional plug-in argument (for chain A) followed by every "--slot=" value (chain A) or
    "--slot-b=" value (chain B), in order.
*/
namespace kelvo::cli
{

inline constexpr int kMaxSlots = 6;

/** Option prefixes of the two chains. */
inline constexpr const char* kSlotPrefix = "--slot=";
inline constexpr const char* kSlotBPrefix = "--slot-b=";

/** Head and parts of one slot text: element 0 the head, then the parts. Empty
    pieces (a doubled or trailing "::") are dropped; there is no quoting. */
juce::StringArray splitSpec (const juce::String& spec);

/** One chain as the command line asks for it: what opening it (OpenChain.h) and finding it
    in the open-chain cache (OpenedChains.h) need, and nothing else of the command line. */
struct ChainRequest
{
    juce::String option;         // kSlotPrefix or kSlotBPrefix: whose options the slots came by,
                                 // which keeps the two chains apart in the cache
    juce::StringArray slots;     // the slot texts, in processing order
    juce::String index = "0";    // --index= as given: the class picked in the first slot's file
    juce::StringArray settings;  // --set= values, applied to the first slot after its own parts
};

/** Chain A: the positional argument unless it is empty or an option ("--..."), then every
    --slot= value, in order; --index= and every --set= value. */
ChainRequest chainA (const CommandLine& line);

/** Chain B: every --slot-b= value, in order, and --index=; no settings. */
ChainRequest chainB (const CommandLine& line);

} // namespace kelvo::cli
