#include "KelvoFx.h"

#include "ToolProtocol.h"

namespace kelvo::ui
{

juce::String KelvoFx::slotStateArg (int chain, int slot, juce::String& error)
{
    error.clear();
    WorkFolder& folder = session.workFolder();

    // The spin lock is held, shared, only while the state is read: the instance cannot go
    // meanwhile, and the audio path goes on playing it. The folder and the file, which can
    // take milliseconds, are written after it is released.
    juce::MemoryBlock state;
    bool unopened = false;
    const bool hosted = audio.withInstances ([&] (const InstanceSet* set)
    {
        if (set == nullptr || (chain != 0 && chain != 1) || slot < 0 || slot >= (int) set->inst[(size_t) chain].size())
            return false;

        auto* instance = set->inst[(size_t) chain][(size_t) slot].get();
        if (instance == nullptr)
        {
            unopened = true;
            return false;
        }

        instance->getStateInformation (state);
        return true;
    });

    // A plug-in this processor could not open (missing, broken, or a module that is no
    // regular file, which would hold the tool as it held no one here) is not handed to the
    // tool: the job fails at once and says why. A slot refused as this plug-in itself has no
    // instance either, and its job says so in the window's words.
    if (! hosted)
    {
        error = refusalOf (chain, slot, session.lang);
        if (error.isEmpty() && unopened)
            error = "slot " + juce::String (slot + 1) + ": the plug-in did not open";
        return {};
    }

    juce::String folderError;
    if (! folder.prepare (folderError))
    {
        error = "cannot write the state of slot " + juce::String (slot + 1) + ": " + folderError;
        return {};
    }

    const juce::File file = folder.stateFile (chain, slot);

    // Nothing to hand over: the tool opens the plug-in in its default state, and no earlier
    // file is left to be taken for this one.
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
    return juce::String (tool::slot::kPartSeparator) + tool::slot::kStatePart + file.getFullPathName();
}

} // namespace kelvo::ui
