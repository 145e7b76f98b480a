#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** A command line read once, in one pass over its elements, into the texts the commands'
    requests are made from (MeasureRequest.h, CheckRequest.h, SlotSyntax.h). Nothing here is
    checked: a text stays as it was given until a request reads it as a number or a name. */
namespace kelvo::cli
{

/** The options of one command line, as given. Every element is looked at, the command word
    and the positional argument included, so "measure --fs=44100" sets the rate too.

    - A value option "--name=value" counts at its first element; its value is everything
      after the first "=" (further "=" kept; an empty value is given, not absent). Names are
      case-sensitive and whole: "--fsx=1" is no rate.
    - "--slot=", "--slot-b=" and "--set=" count at every element, in order: they are lists.
    - A flag counts only as a whole element: "--fast", never "--faster" or "--fast=1".
    - A value option or a flag given again is kept in `repeated`, every later element as
      given, for the requests to refuse: which of two values was meant is not the tool's to
      guess, and a later one would otherwise go unread and unchecked.
    - Anything else after the command word (a misspelt option, a flag given a value, an option
      without its "=", a second positional argument) is kept in `unknown`, for the requests
      to refuse; an empty element says nothing and is left out. */
struct CommandLine
{
    juce::String word;    // the first element: the command
    juce::String plugin;  // the second element, unchanged (empty when there is none)

    std::optional<juce::String> fs, block, level, channel, only, irTail, out, index;

    juce::StringArray slots;    // every --slot= value: chain A after the positional argument
    juce::StringArray slotsB;   // every --slot-b= value: chain B
    juce::StringArray settings; // every --set= value: the first slot of chain A

    bool diff = false;  // --diff
    bool fast = false;  // --fast

    juce::StringArray unknown;  // every element no command takes, in order
    juce::StringArray repeated; // every element that gives a value option or a flag again, in order
};

/** Reads `args` (command word first) in one pass; see CommandLine. */
CommandLine readCommandLine (const juce::StringArray& args);

} // namespace kelvo::cli
