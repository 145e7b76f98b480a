#include "OpenedChains.h"

#include "OpenChain.h"

#include <charconv>

namespace kelvo::cli
{

std::map<juce::String, std::shared_ptr<Opened>> gOpened;

namespace
{
    // The shortest text that reads back as the same double: equal rates, equal keys.
    juce::String exactText (double value)
    {
        char text[64];
        const auto result = std::to_chars (text, text + sizeof (text), value);
        return juce::String (text, (size_t) (result.ptr - text));
    }
}

juce::String chainKey (const ChainRequest& request, double sampleRate, int blockSize)
{
    // Texts from the command line may hold "|" themselves: each is written with its length
    // first, so that no two different chains share a key.
    const auto piece = [] (const juce::String& text) { return juce::String (text.length()) + ":" + text; };

    juce::StringArray fields { request.option, exactText (sampleRate), juce::String (blockSize), piece (request.index) };

    // The head the slot is opened from: a leading "::" does not hide it.
    for (const auto& spec : request.slots)
        fields.add (piece (splitSpec (spec)[0]));

    // Joined once: appending piece by piece would copy the key again for every slot, and a
    // request may name any number of them.
    return fields.joinIntoString ("|");
}

std::shared_ptr<Opened> openChainCached (const ChainRequest& request, double sampleRate, int blockSize)
{
    const juce::String key = chainKey (request, sampleRate, blockSize);

    if (const auto hit = gOpened.find (key); hit != gOpened.end())
    {
        const std::shared_ptr<Opened> opened = hit->second;
        const juce::StringArray& specs = request.slots;

        for (int i = 0; i < specs.size(); ++i)
        {
            auto* hosted = dynamic_cast<PluginDevice*> (opened->devices[(size_t) i].get());
            if (hosted != nullptr ? ! applySpec (*hosted, splitSpec (specs[i]), settingsOfSlot (request, i), &opened->states[(size_t) i])
                                  : ! applyModelSettings (settingsOfSlot (request, i)))
                return nullptr;
        }

        return opened;
    }

    // Chains a running request still holds survive this; the others are deleted here.
    if (gOpened.size() >= kMaxOpened)
        closeOpenedChains();

    auto opened = std::make_shared<Opened>();
    if (! openChain (request, sampleRate, blockSize, opened->devices, opened->chain, &opened->states))
        return nullptr;

    gOpened[key] = opened;
    return opened;
}

void closeOpenedChains()
{
    gOpened.clear();
}

} // namespace kelvo::cli
