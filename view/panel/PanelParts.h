#pragma once

#include "Panel.h"

/** The two halves of the panel, drawn in turn by drawPanel. */
namespace kelvo::ui
{

/** The playing row (in the plug-in) and both chains with their rows and buttons, from the
    top bar down; returns the y where the library starts. */
float drawChains (Frame& f, const PanelInput& in);

/** The library's title, search box, list, scroll bar and hint from y0 down to the status
    line. */
PanelOutput drawLibrary (Frame& f, float y0, const PanelInput& in, const LibraryList& list);

} // namespace kelvo::ui
