#include "EmptyPlot.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Grid.h"
#include "Palette.h"
#include "Plot.h"
#include "Tabs.h"

namespace kelvo::ui
{

juce::String shownFailures (const State& st)
{
    juce::StringArray failed;
    for (int which : { kTargetA, kTargetB })
        if (st.failures[(size_t) which].isNotEmpty())
            failed.add (st.failures[(size_t) which]);
    return failed.joinIntoString (juce::String::fromUTF8 ("  \xc2\xb7  "));
}

juce::String emptyMessage (const State& st, const juce::String& text)
{
    if (text != tr (st.lang, "empty"))
        return text;
    if (! hasActiveChain (st))
        return tr (st.lang, "hint.add");
    // A tab showing A-B while one chain has nothing active: no difference can be measured
    // until that chain gets a plug-in, so nothing is being measured either.
    if (st.compare && ! isPerChainTab (st.mode) && ! comparesChains (st))
        return tr (st.lang, "hint.add");
    // Live measuring rests on a configuration whose job failed: nothing is being measured, and
    // the failure is why the tab is empty.
    if (const auto failed = shownFailures (st); failed.isNotEmpty())
        return failed;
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
