#pragma once

#include "KelvoLookAndFeel.h"
#include "State.h"

namespace kelvo::ui
{

/** A developer's picture of a popup menu drawn with `look`: add, add reference (highlighted,
    with its submenu arrow), a separator, bypass (ticked) and clear, in `lang`; 230 points
    wide at twice the scale, so 460 pixels wide. */
juce::Image renderMenuPreview (KelvoLookAndFeel& look, Lang lang);

/** Writes the preview as PNG to `file`, replacing what it held; false, with nothing written,
    when the file cannot be opened. */
bool writeMenuPreview (KelvoLookAndFeel& look, Lang lang, const juce::File& file);

} // namespace kelvo::ui
