#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace kelvo::ui
{

/** The hosted instances of both chains, as the audio thread plays them; replaced whole.

    Per chain (0 A, 1 B), one entry per slot of the chain as the State held it when the chain
    was last rebuilt, in slot order. A null instance is a slot whose plug-in failed to open.
*/
struct InstanceSet
{
    using Instances = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;

    std::array<Instances, 2> inst;
    std::array<std::vector<bool>, 2> bypass;

    /** Deletes chain B's instances, then chain A's. */
    void clear()
    {
        for (int chain = 1; chain >= 0; --chain)
            inst[(size_t) chain].clear();
    }
};

} // namespace kelvo::ui
