#include "KelvoFx.h"

namespace kelvo::ui
{

juce::String KelvoFx::slotStateArg (int chain, int slot, juce::String& error)
{
    error.clear();
    WorkFolder& folder = session.worker.workFolder();

    // Under the spin lock throughout: the instance cannot go while its state is read, and
    // the audio path skips blocks meanwhile (the instance is not processing while it saves).
    return audio.withInstances ([&] (const InstanceSet* set) -> juce::String
    {
        if (set == nullptr || (chain != 0 && chain != 1) || slot < 0 || slot >= (int) set->inst[(size_t) chain].size())
            return {};

        auto* instance = set->inst[(size_t) chain][(size_t) slot].get();
        if (instance == nullptr)
            return {};

        juce::MemoryBlock state;
        instance->getStateInformation (state);

        juce::String folderError;
        if (! folder.prepare (folderError))
        {
            error = "cannot write the state of slot " + juce::String (slot + 1) + ": " + folderError;
            return {};
        }

        const juce::File file = folder.stateFile (chain, slot);

        // Nothing to hand over: the tool opens the plug-in in its default state, and no
        // earlier file is left to be taken for this one.
        if (state.isEmpty())
        {
            file.deleteFile();
            return {};
        }

        if (! file.replaceWithData (state.getData(), state.getSize()))
        {
            error = "cannot write the state file " + file.getFullPathName();
            return {};
        }
        return "::state=" + file.getFullPathName();
    });
}

} // namespace kelvo::ui
