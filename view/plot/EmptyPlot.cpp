#include "EmptyPlot.h"

#include "FrameDraw.h"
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
    plotOutline (f, plot);

    const float middle = (contentBottom (f.height) + kContentTop) / 2; // of the content band
    f.fit (f.width / 2, middle, f.width - 120, emptyMessage (f.st, text), kTextHeading, 400, kLabel, NVG_ALIGN_CENTER);
}

} // namespace kelvo::ui
