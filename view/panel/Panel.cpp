#include "Panel.h"

#include "Palette.h"
#include "PanelParts.h"

namespace kelvo::ui
{

PanelOutput drawPanel (Frame& f, const PanelInput& in, LibraryRowCache& rows, const LibrarySnapshot& library)
{
    NVGcontext* vg = f.vg;
    nvgBeginPath (vg);
    nvgMoveTo (vg, 260.5f, 48);
    nvgLineTo (vg, 260.5f, f.height - 30);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kSeparator));
    nvgStroke (vg);

    const float y0 = drawChains (f, in);
    const auto list = rows.listFor (in.search, f.st.lang, library);
    return drawLibrary (f, y0, in, *list);
}

} // namespace kelvo::ui
