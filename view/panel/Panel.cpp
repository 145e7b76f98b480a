#include "Panel.h"

#include "ChainRows.h"
#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "LibraryPanel.h"
#include "Palette.h"

namespace kelvo::ui
{

PanelOutput drawPanel (Frame& f, const PanelInput& in, LibraryRowCache& rows, const LibrarySnapshot& library)
{
    // The panel's right edge, 4 short of the top bar and of the status line.
    strokeLine (f.vg, kPanelWidth + 0.5f, kTopBarHeight + 4, kPanelWidth + 0.5f, f.height - (kStatusHeight + 4),
                kSeparator);

    const float y0 = drawChains (f, in);
    const auto list = rows.listFor (in.search, f.st.lang, library);
    return drawLibrary (f, y0, in, *list);
}

} // namespace kelvo::ui
