/*
 * Routes the plot area of a frame to the drawing of the selected tab through a table indexed by
 * TabView, which is checked at compile time to hold one entry per view in enum order. drawPlotArea
 * builds the plot-area frame and shifts the canvas by the panel width inside a save and restore
 * pair. It then calls the table entry that tabViewFor picks from the frame's mode and harmonics
 * sub-view. Only the 2-D sweep entry uses the image set.
 */
#include "TabDispatch.h"

#include "FrameContent.h"
#include "FrameGeometry.h"
#include "AliasingTab.h"
#include "ChecksTab.h"
#include "DynamicsTab.h"
#include "HammerView.h"
#include "HarmonicsTab.h"
#include "ImdTab.h"
#include "IrTab.h"
#include "LinearTab.h"
#include "PerfTab.h"
#include "ScopeTab.h"
#include "Sweep2DView.h"

#include <array>

namespace kelvo::ui
{
namespace
{

/** The drawing of one TabView (Tabs.h), in the order of that enum. */
struct TabDraw
{
    TabView view;
    void (*draw) (Frame& plot, Sweep2DImages& images);
};

// The table is indexed directly by the TabView's integer value, so an entry out of order would
// draw another tab's picture; drawsEveryView rejects that at compile time.
constexpr std::array<TabDraw, kTabViewCount> kDraws {{
    { TabView::none,        [] (Frame&, Sweep2DImages&) {} },
    { TabView::linear,      [] (Frame& p, Sweep2DImages&) { drawLinear (p); } },
    { TabView::thdAliasing, [] (Frame& p, Sweep2DImages&) { drawHarmonics (p); } },
    { TabView::sweep2d,     [] (Frame& p, Sweep2DImages& images) { drawSweep2D (p, images); } },
    { TabView::hammerstein, [] (Frame& p, Sweep2DImages&) { drawHammer (p); } },
    { TabView::aliasing,    [] (Frame& p, Sweep2DImages&) { drawAliasing (p); } },
    { TabView::imd,         [] (Frame& p, Sweep2DImages&) { drawImd (p); } },
    { TabView::dynamics,    [] (Frame& p, Sweep2DImages&) { drawDynamics (p); } },
    { TabView::ir,          [] (Frame& p, Sweep2DImages&) { drawIr (p); } },
    { TabView::scope,       [] (Frame& p, Sweep2DImages&) { drawScope (p); } },
    { TabView::performance, [] (Frame& p, Sweep2DImages&) { drawPerf (p); } },
    { TabView::checks,      [] (Frame& p, Sweep2DImages&) { drawChecks (p); } },
}};

constexpr bool drawsEveryView()
{
    for (int i = 0; i < kTabViewCount; ++i)
        if (kDraws[(size_t) i].view != (TabView) i || kDraws[(size_t) i].draw == nullptr)
            return false;
    return true;
}
static_assert (drawsEveryView(), "kDraws must hold the drawing of every TabView, in its order");

} // namespace

void drawPlotArea (const Frame& f, Sweep2DImages& images)
{
    Frame plot = plotAreaFrame (f);
    nvgSave (f.vg);
    nvgTranslate (f.vg, kPanelWidth, 0);

    // The plot frame is passed rather than f, so the tab draws in plot-area coordinates that match
    // the translated canvas; without the restore below, the translation would carry into whatever
    // is drawn afterwards.
    kDraws[(size_t) tabViewFor (plot.st.mode, plot.st.harmView)].draw (plot, images);

    nvgRestore (f.vg);
}

} // namespace kelvo::ui
