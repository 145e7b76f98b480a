#pragma once

#include "OptionTable.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** A command line read once, in one pass over its elements, into the texts the commands'
    requests are made from (MeasureRequest.h, CheckRequest.h, ProbeRequest.h, SlotSyntax.h).
    Nothing here is checked: a text stays as it was given until a request reads it as a number
    or a name, and refuses what its command does not take (Options.h). */
namespace kelvo::cli
{

/** The elements of one command line, each with the option of the table (OptionTable.h) it
    gives. Every element after the command word is looked at, the second one included unless
    its command takes it whole (OperandRule), so "measure --fs=44100" sets the rate too.

    - A value option "--name=value" is given by an element that starts with its spelling up to
      and with the first "="; its value is everything after that "=" (further "=" kept; an
      empty value is given, not absent). Names are case-sensitive and whole: "--fsx=1" is no
      rate.
    - A flag is given only by a whole element: "--fast", never "--faster" or "--fast=1".
    - An element that gives no option of the table (a misspelt option, a flag given a value, an
      option without its "=", a second positional argument) is kept too, for the requests to
      refuse; an empty element says nothing and is left out. */
struct CommandLine
{
    /** One element after the command word and the operand. */
    struct Element
    {
        juce::String text;  // as given
        int option = -1;    // the first row of kOptions with the spelling it gives; -1 for none
    };

    juce::String word;    // the first element: the command
    juce::String plugin;  // the second element, unchanged (empty when there is none)
    std::vector<Element> elements;  // in order

    /** The first element that gives `spelling`, as given. */
    std::optional<juce::String> element (const char* spelling) const;

    /** The value of the first element that gives `spelling`, a value option's. */
    std::optional<juce::String> value (const char* spelling) const;

    /** The values of every element that gives `spelling`, in order: a list's. */
    juce::StringArray values (const char* spelling) const;

    /** Whether an element gives the flag `spelling`. */
    bool flag (const char* spelling) const;

    /** Every element that gives no option of the table, in order. */
    juce::StringArray unknown() const;

    /** Every element that gives a value option or a flag again, in order: which of two values
        was meant is not the tool's to guess, and a later one would otherwise go unread and
        unchecked. The lists repeat by design. */
    juce::StringArray repeated() const;
};

/** Reads `args` (command word first) in one pass; see CommandLine. */
CommandLine readCommandLine (const juce::StringArray& args);

} // namespace kelvo::cli
