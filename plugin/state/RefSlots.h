#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** The path of every reference-model slot. */
extern const juce::String kBuiltin;

/** The number of reference models: slots name them 0 .. numRefModels() - 1. */
int numRefModels();

/** The display name of reference model `n`, whole, as the engine's model table writes it
    (what the slot menus list). A number outside the model table gives an empty text. */
juce::String refName (int n);

/** The short label of reference model `n`, made from its display name: the name up to " (",
    at most its first two words, the second dropped when it has 7 or more characters, and
    every "-" before a digit written as the minus sign U+2212 ("Gain −6", "PeakEQ 1k",
    "Reverb RT60"). A number outside the model table gives an empty text. */
juce::String refLabel (int n);

} // namespace kelvo::ui
