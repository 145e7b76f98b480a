#pragma once

#include "StereoAdapter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace kelvo::ui
{

/** The hosted instances of both chains, as the audio thread plays them; replaced whole.

    Per chain (0 A, 1 B), one entry per slot of the chain as the State held it when the chain
    was last rebuilt, in slot order. A null instance is a slot whose plug-in failed to open.
    Beside each instance, at the same position, the adapter that runs it on the two channels
    (with the twin of a mono plug-in); it is null exactly where the instance is.
*/
struct InstanceSet
{
    using Instances = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;
    using Adapters = std::vector<std::unique_ptr<kelvo::StereoAdapter>>;

    std::array<Instances, 2> inst;
    std::array<Adapters, 2> stereo;  // declared after `inst`: adapters go before their instances
    std::array<std::vector<bool>, 2> bypass;

    /** Gives every instance that has no adapter one of its own (without a twin), so that
        every instance can be played. Not on the audio thread: it allocates. */
    void adaptAll()
    {
        for (size_t chain = 0; chain < 2; ++chain)
        {
            stereo[chain].resize (inst[chain].size());
            for (size_t i = 0; i < inst[chain].size(); ++i)
                if (inst[chain][i] != nullptr && stereo[chain][i] == nullptr)
                    stereo[chain][i] = std::make_unique<kelvo::StereoAdapter> (*inst[chain][i], nullptr);
        }
    }

    /** Calls `fn` with every adapter of both chains. */
    template <typename Fn>
    void forEachAdapter (Fn&& fn) const
    {
        for (const auto& chain : stereo)
            for (const auto& adapter : chain)
                if (adapter != nullptr)
                    fn (*adapter);
    }

    /** Deletes chain B's instances, then chain A's (each chain's adapters and twins first). */
    void clear()
    {
        for (int chain = 1; chain >= 0; --chain)
        {
            stereo[(size_t) chain].clear();
            inst[(size_t) chain].clear();
        }
    }

    ~InstanceSet() { clear(); }
};

} // namespace kelvo::ui
