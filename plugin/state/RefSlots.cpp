/*
 * Turns reference-model numbers into texts from the engine's model table. refName gives the whole
 * display name, and refLabel cuts that name down to a short label. Both check the number against
 * 0..numRefModels() - 1 before indexing the table, and give an empty text outside it.
 */
#include "RefSlots.h"

#include "RefModels.h"

namespace kelvo::ui
{

const juce::String kBuiltin ("builtin");

int numRefModels()
{
    return (int) ref::kModels.size();
}

juce::String refName (int n)
{
    if (n < 0 || n >= numRefModels())
        return {};

    const auto name = ref::kModels[(size_t) n];
    return juce::String::fromUTF8 (name.data(), (int) name.size());
}

juce::String refLabel (int n)
{
    if (n < 0 || n >= numRefModels())
        return {};

    juce::String text = refName (n);

    if (text.contains (" ("))
        text = text.upToFirstOccurrenceOf (" (", false, false);

    juce::StringArray words;
    words.addTokens (text, " ", "");
    while (words.size() > 2)
        words.remove (words.size() - 1);
    // For example, "Gain -6 dB (x)" becomes "Gain -6 dB" and then "Gain -6". Its second word has 2
    // characters, so it stays.
    if (words.size() == 2 && words[1].length() >= 7)
        words.remove (1);
    text = words.joinIntoString (" ");

    // From the end backwards, so each replacement leaves the positions before it alone.
    for (int i = text.length() - 2; i >= 0; --i)
        if (text[i] == '-' && juce::CharacterFunctions::isDigit (text[i + 1]))
            text = text.replaceSection (i, 1, juce::String::charToString ((juce::juce_wchar) 0x2212));

    return text;
}

} // namespace kelvo::ui
