#include "EmptyPlot.h"

#include "FrameGeometry.h"
#include "Grid.h"
#include "Palette.h"
#include "Plot.h"

namespace kelvo::ui
{

juce::String emptyMessage (const State& st, const juce::String& text)
{
    if (text != tr (st.lang, "empty"))
        return text;
    if (! hasActiveChain (st))
        return tr (st.lang, "hint.add");
    if (st.live)
        return tr (st.lang, "empty.live");
    return tr (st.lang, "nodata");
}

void drawEmpty (Frame& f, const juce::String& text)
{
    const auto plot = standardPlot (f.width, f.height);
    plotFrame (f, plot.x, plot.y, plot.w, plot.h);
    const auto r = snappedOutline (plot);
    nvgBeginPath (f.vg);
    nvgRect (f.vg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgStrokeWidth (f.vg, 1);
    nvgStrokeColor (f.vg, colour (kBorder));
    nvgStroke (f.vg);

    f.fit (f.width / 2, (contentBottom (f.height) + kContentTop) / 2, f.width - 120, emptyMessage (f.st, text), 14, 400, kLabel,
           NVG_ALIGN_CENTER);
}

} // namespace kelvo::ui
