#include "TabDispatch.h"

#include "FrameContent.h"
#include "FrameGeometry.h"
#include "LinearTab.h"
#include "Placeholders.h"

namespace kelvo::ui
{

void drawPlotArea (const Frame& f, ImageCache& images)
{
    juce::ignoreUnused (images); // for the 2-D sweep view
    Frame plot = plotAreaFrame (f);
    nvgSave (f.vg);
    nvgTranslate (f.vg, kPanelWidth, 0);

    // Each result tab's drawing replaces its stand-in here as it is wired in.
    switch (const auto view = tabViewFor (plot.st.mode, plot.st.harmView))
    {
        case TabView::linear:      drawLinear (plot); break;
        case TabView::thdAliasing: placeholder::drawTab (plot, view); break;
        case TabView::sweep2d:     placeholder::drawTab (plot, view); break;
        case TabView::hammerstein: placeholder::drawTab (plot, view); break;
        case TabView::aliasing:    placeholder::drawTab (plot, view); break;
        case TabView::imd:         placeholder::drawTab (plot, view); break;
        case TabView::dynamics:    placeholder::drawTab (plot, view); break;
        case TabView::ir:          placeholder::drawTab (plot, view); break;
        case TabView::scope:       placeholder::drawTab (plot, view); break;
        case TabView::performance: placeholder::drawTab (plot, view); break;
        case TabView::checks:      placeholder::drawTab (plot, view); break;
        case TabView::none:        break;
    }

    nvgRestore (f.vg);
}

} // namespace kelvo::ui
