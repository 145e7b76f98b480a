#pragma once

#include "Panel.h"

namespace kelvo::ui
{

/** The playing row (in the plug-in) and both chains with their rows and buttons, from the
    top bar down; returns the y where the library starts. */
float drawChains (Frame& f, const PanelInput& in);

} // namespace kelvo::ui
