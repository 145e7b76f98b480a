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

namespace kelvo::ui
{

void drawPlotArea (const Frame& f, Sweep2DImages& images)
{
    Frame plot = plotAreaFrame (f);
    nvgSave (f.vg);
    nvgTranslate (f.vg, kPanelWidth, 0);

    switch (tabViewFor (plot.st.mode, plot.st.harmView))
    {
        case TabView::linear:      drawLinear (plot); break;
        case TabView::thdAliasing: drawHarmonics (plot); break;
        case TabView::sweep2d:     drawSweep2D (plot, images); break;
        case TabView::hammerstein: drawHammer (plot); break;
        case TabView::aliasing:    drawAliasing (plot); break;
        case TabView::imd:         drawImd (plot); break;
        case TabView::dynamics:    drawDynamics (plot); break;
        case TabView::ir:          drawIr (plot); break;
        case TabView::scope:       drawScope (plot); break;
        case TabView::performance: drawPerf (plot); break;
        case TabView::checks:      drawChecks (plot); break;
        case TabView::none:        break;
    }

    nvgRestore (f.vg);
}

} // namespace kelvo::ui
