#pragma once

#include "TextTable.h"

#include <juce_core/juce_core.h>

#include <map>

namespace kelvo::ui
{

/** What the window says of a plug-in module that the plug-in is still trying in a process of
    its own (KelvoCli), or has refused after trying it there: a module that took that process
    down or held it is never loaded in the host. */
enum class ModuleNote
{
    checking,        // being tried: its slot has no instance yet
    crashes,         // it crashed the process it was opened in
    endsProcess,     // it ended that process itself (exit, abort)
    hangs,           // it did not open within the time allowed
    toolNotStarted   // it could not be tried (the tool did not start), so it is not loaded yet
};

/** The notes the processor keeps, by the path a slot or a library row names the bundle with.
    A module that opened has none. */
using ModuleNotes = std::map<juce::String, ModuleNote>;

/** The short word a chain row or a library row shows beside the plug-in's name. */
juce::String moduleNoteWord (Lang lang, ModuleNote note);

/** The note for `path`, when `notes` (may be null) holds one. */
const ModuleNote* moduleNoteFor (const ModuleNotes* notes, const juce::String& path);

} // namespace kelvo::ui
