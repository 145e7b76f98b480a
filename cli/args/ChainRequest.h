#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

/** The chains a command line names, each read from it once (the slots' own text form is
    SlotSyntax.h's). */
namespace kelvo::cli
{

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

/** The --set= values slot `slot` of `request` takes after its own parts: all of them for the
    first slot, none for the others. */
juce::StringArray settingsOfSlot (const ChainRequest& request, int slot);

} // namespace kelvo::cli
