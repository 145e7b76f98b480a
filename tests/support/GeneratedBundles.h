#pragma once

#include <juce_core/juce_core.h>

/** Stand-in VST3 bundles for the plug-in library: a folder per bundle holding only what the
    library scanner reads (Contents/Resources/moduleinfo.json), nothing that could be loaded.
    For filling a plug-in folder with as many plug-ins as a test or a benchmark needs. */
namespace kelvo::test
{

/** Writes folder/<name>.vst3 as an effect ("Fx") by `vendor`; false when it cannot be written. */
inline bool writeEffectBundle (const juce::File& folder, const juce::String& name, const juce::String& vendor)
{
    const auto info = folder.getChildFile (name + ".vst3").getChildFile ("Contents/Resources/moduleinfo.json");
    if (! info.getParentDirectory().createDirectory())
        return false;
    const juce::String json = "{\n  \"Name\": \"" + name + "\",\n  \"Factory Info\": { \"Vendor\": \"" + vendor
                            + "\" },\n  \"Classes\": [ { \"Category\": \"Audio Module Class\", \"Name\": \"" + name
                            + "\", \"Sub Categories\": [ \"Fx\", \"EQ\" ] } ]\n}\n";
    return info.replaceWithText (json);
}

/** Fills `folder` with `count` effect bundles, "Effect 1" ... by ten vendors "Maker 1" ...
    "Maker 10" in turn; false when one cannot be written. */
inline bool writeEffectBundles (const juce::File& folder, int count)
{
    for (int i = 1; i <= count; ++i)
        if (! writeEffectBundle (folder, "Effect " + juce::String (i), "Maker " + juce::String ((i - 1) % 10 + 1)))
            return false;
    return true;
}

} // namespace kelvo::test
