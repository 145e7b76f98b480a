/*
 * Gives the translated word that a row shows for a module's note, and finds the note that a path
 * has in the processor's map, if any.
 */
#include "ModuleNotes.h"

namespace kelvo::ui
{

juce::String moduleNoteWord (Lang lang, ModuleNote note)
{
    switch (note)
    {
        case ModuleNote::checking:       return tr (lang, "mod.checking");
        case ModuleNote::crashes:        return tr (lang, "mod.crashes");
        case ModuleNote::endsProcess:    return tr (lang, "mod.exits");
        case ModuleNote::hangs:          return tr (lang, "mod.hangs");
        case ModuleNote::toolNotStarted: return tr (lang, "mod.nostart");
    }
    return {};
}

const ModuleNote* moduleNoteFor (const ModuleNotes* notes, const juce::String& path)
{
    if (notes == nullptr || path.isEmpty())
        return nullptr;
    const auto found = notes->find (path);
    // The pointer points into the map, so it lasts only as long as that map does.
    return found != notes->end() ? &found->second : nullptr;
}

} // namespace kelvo::ui
