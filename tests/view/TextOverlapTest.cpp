// Whole frames of the window on the recording canvas, drawn from the documents the built
// KelvoCli writes for reference models 1, 3, 5 and 6: on every tab and view, in both
// languages, at the editor's smallest, design and largest sizes, with the cursors at rest and
// following the pointer, no text is drawn over another text, over a cursor readout or across
// a plot's border.
#include "FrameContent.h"
#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "Panel.h"
#include "Session.h"
#include "StatusLine.h"
#include "Tabs.h"
#include "TabDispatch.h"
#include "TextBoxes.h"
#include "ToolDocuments.h"
#include "TopBar.h"
#include "WindowSizes.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kelvo::ui
{
namespace
{

/** A tab, or one view of it, as the State selects it. */
struct ShownView
{
    juce::String name;
    int mode = 0;
    int harmView = 0;
    int switchView = 0; // the view of the tab's own switch: phase, spectrum, attack and release, octaves, transfer
};

/** Every tab of the tab table, each sub-view of it and each view of its own switch. */
std::vector<ShownView> everyView()
{
    std::vector<ShownView> views;
    for (const TabRow& tab : kTabs)
        for (int sub = 0; sub < tab.subViews; ++sub)
            for (int view = 0; view < tab.switchViews; ++view)
                views.push_back ({ juce::String (tab.devName) + " " + juce::String (sub) + "/" + juce::String (view),
                                   tab.id, sub, view });
    return views;
}

const test::WindowSize kSizes[] = { { 1000, 625, 0.78125f }, { 1280, 800, 1.0f }, { 1860, 1160, 1.45f } };

/** Where the pointer is, in logical pixels of the window: nowhere (the cursors at rest, as in
    the screenshots), then over the left, the middle and the right of the plots. */
const juce::Point<float> kPointers[] = { { -1, -1 }, { 420, 420 }, { 790, 300 }, { 1190, 520 } };

/** Reference model `model` measured through every group and checked, read into one result as
    the plug-in reads its two documents; measured once per test program. */
std::shared_ptr<const ChainResult> measuredModel (int model)
{
    static std::map<int, std::shared_ptr<const ChainResult>> measured;
    if (const auto known = measured.find (model); known != measured.end())
        return known->second;

    const std::string slot = "ref#" + std::to_string (model);
    auto r = std::make_shared<ChainResult>();
    if (! parseMeasure (test::toolDocument ({ "measure", slot }), *r)
        || ! parseChecks (test::toolDocument ({ "check", slot }), *r))
    {
        ADD_FAILURE() << "the documents of " << slot << " do not read";
        return nullptr;
    }
    measured[model] = r;
    return r;
}

struct TextOverlap : ::testing::TestWithParam<int>
{
    /** Draws the whole frame as the view does into the recording, with the pointer at a logical
        position (none for a negative x). */
    void drawFrame (const State& state, const test::WindowSize& size, juce::Point<float> pointer)
    {
        canvas.drawn.clear();
        std::vector<Hit> hits;
        const FrameInput input { size.width, size.height, (pointer * size.scale).roundToInt() };
        Frame f = beginFrame (canvas.vg, input, uiScale ((float) size.width, (float) size.height), 1.0, pointer.x < 0, hits);
        f.st = state;
        f.diff = substituteDifference (f.st);
        drawTop (f);
        drawPanel (f, {}, rows, {});
        drawPlotArea (f, images);
        drawStatus (f, { state.lastResultMs + 2500, {} });
        finishFrame (canvas.vg, hits, uiScale ((float) size.width, (float) size.height));
    }

    void TearDown() override { images.close (canvas.vg); }

    test::RecordingCanvas canvas;
    LibraryRowCache rows;
    Sweep2DImages images;
};

TEST_P (TextOverlap, NoTextOverAnother)
{
    const int model = GetParam();
    const auto result = measuredModel (model);
    ASSERT_NE (result, nullptr);
    ASSERT_NE (canvas.vg, nullptr);

    for (const Lang lang : { kRussian, kEnglish })
        for (const auto& size : kSizes)
            for (const auto& view : everyView())
            {
                SCOPED_TRACE (juce::String ("ref#") + juce::String (model) + (lang == kRussian ? " ru " : " en ")
                              + juce::String (size.width) + "x" + juce::String (size.height) + " " + view.name);
                State st;
                st.lang = lang;
                st.live = false;
                st.chains[0] = { Session::refSlot (model) };
                st.results[kTargetA] = result;
                st.lastResultMs = 1.0e6;
                st.mode = view.mode;
                st.harmView = view.harmView;
                // Each tab's switch shows the view's number (the linear tab's flag its second view).
                st.phase = view.switchView == 1;
                st.imdView = st.dynView = st.scopeView = st.irView = view.switchView;

                for (const auto pointer : kPointers)
                {
                    SCOPED_TRACE (pointer.x < 0 ? juce::String ("no pointer")
                                                : "pointer at " + juce::String (pointer.x) + ", " + juce::String (pointer.y));
                    drawFrame (st, size, pointer);
                    const auto boxes = test::textBoxes (canvas);
                    EXPECT_GT (boxes.size(), 20u);
                    for (const auto& [a, b] : test::overlappingBoxes (boxes))
                        ADD_FAILURE() << a.describe() << " overlaps " << b.describe();
                }
            }
}

std::string modelName (const ::testing::TestParamInfo<int>& model) { return "ref" + std::to_string (model.param); }

INSTANTIATE_TEST_SUITE_P (Models, TextOverlap, ::testing::Values (1, 3, 5, 6), modelName);

} // namespace
} // namespace kelvo::ui
