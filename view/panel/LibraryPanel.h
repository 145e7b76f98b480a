#pragma once

#include "Panel.h"

namespace kelvo::ui
{

/** The library's title, search box, list, scroll bar and hint from y0 down to the status
    line. */
PanelOutput drawLibrary (Frame& f, float y0, const PanelInput& in, const LibraryList& list);

} // namespace kelvo::ui
