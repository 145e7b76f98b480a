// The hosted plug-ins' windows: opening one from the view, their titles, closing them, and
// the edit counter that starts counting once a window has been asked for.
#include "SlotWindow.h"

#include "TextTable.h"

namespace kelvo::ui
{

void KelvoFx::showSlotEditor (int chain, int slot)
{
    // The request comes from a frame that may be older than the chains: both indices are
    // checked against the instances as they are now.
    if (chain != 0 && chain != 1)
        return;

    juce::AudioPluginInstance* const instance = audio.withInstances ([chain, slot] (const InstanceSet* set) -> juce::AudioPluginInstance*
    {
        if (set == nullptr || slot < 0 || slot >= (int) set->inst[(size_t) chain].size())
            return nullptr;
        return set->inst[(size_t) chain][(size_t) slot].get();
    });
    if (instance == nullptr)
        return; // no instance yet, a slot past the end, or a plug-in that failed to open

    // Registered exactly once, also when the window is open already: from now on every edit
    // in the plug-in counts for its chain.
    auto& watch = watches[(size_t) chain];
    instance->removeListener (&watch);
    instance->addListener (&watch);

    const auto key = std::make_pair (chain, slot);
    if (const auto open = windows.find (key); open != windows.end())
    {
        open->second->toFront (true);
        return;
    }

    auto* const editor = instance->createEditorIfNeeded();
    if (editor == nullptr)
        return; // a plug-in without an editor, like the reference models

    auto window = std::make_unique<SlotWindow> (instance->getName());
    SlotWindow* const shown = window.get();
    window->onClose = [this, key, shown]
    {
        const auto entry = windows.find (key);
        if (entry != windows.end() && entry->second.get() == shown)
            windows.erase (entry);
    };
    window->setContentOwned (editor, true);
    window->setVisible (true);
    windows[key] = std::move (window);

    retitleEditors();
}

void KelvoFx::retitleEditors()
{
    Lang lang = kRussian;
    {
        const juce::ScopedLock guard (session.lock);
        lang = session.lang;
    }
    const int playing = audio.playingChain();

    for (const auto& [key, window] : windows)
    {
        const auto [chain, slot] = key;
        const juce::String name = audio.withInstances ([chain = chain, slot = slot] (const InstanceSet* set)
        {
            if (set == nullptr || slot >= (int) set->inst[(size_t) chain].size())
                return juce::String();
            const auto& instance = set->inst[(size_t) chain][(size_t) slot];
            return instance != nullptr ? instance->getName() : juce::String();
        });

        const juce::String tag = chain == 0 ? "A" : "B";
        const juce::String suffix = chain == playing
            ? tag
            : tag + juce::String::fromUTF8 (" \xc2\xb7 ") + tr (lang, "slot.mute");
        window->setName (name + "  (" + suffix + ")");
    }
}

void KelvoFx::closeSlotWindows (int chain)
{
    for (auto window = windows.begin(); window != windows.end();)
    {
        if (chain != 0 && chain != 1)
            window = windows.erase (window);
        else if (window->first.first == chain)
            window = windows.erase (window);
        else
            ++window;
    }
}

} // namespace kelvo::ui
