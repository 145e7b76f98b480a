#pragma once

#include "Frame.h"
#include "ModuleNotes.h"

namespace kelvo::ui
{

/** Draws the short word of a module's note (ModuleNotes.h) right-aligned at (right, baseline),
    in the face of the rows' captions: in the warning colour for a module the plug-in refused,
    in the label colour while it is being tried. Returns what is left of `room` (the row's
    width for its name, the word included) once the word and a gap are taken. */
float drawModuleNote (Frame& f, float right, float baseline, float room, ModuleNote note);

} // namespace kelvo::ui
