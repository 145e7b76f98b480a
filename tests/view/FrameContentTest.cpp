// What a frame shows, decided from its copy of the State: the A-B substitution, the drawing
// of the plot area, the text that follows a dragged slot.
#include "FrameContent.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

std::shared_ptr<const ChainResult> resultOf (const char* plugin)
{
    auto r = std::make_shared<ChainResult>();
    r->plugin = plugin;
    return r;
}

// With comparing on, the tabs 0 to 6 draw A-B as chain A and no chain B (chain A shown even
// when it was hidden); performance and checks draw A and B as they are.
TEST (FrameContent, DifferenceStandsInForChainA)
{
    for (const bool compare : { false, true })
        for (int mode = -1; mode <= 9; ++mode)
        {
            SCOPED_TRACE ("compare " + juce::String ((int) compare) + ", tab " + juce::String (mode));
            State st;
            st.mode = mode;
            st.compare = compare;
            st.showA = false;
            st.results = { resultOf ("A"), resultOf ("B"), resultOf ("A-B") };
            st.failures = { "A: timeout", "B: KelvoCli crashed", "D: KelvoCli: connection lost" };

            const bool substituted = compare && mode != 7 && mode != 8;
            EXPECT_EQ (substituteDifference (st), substituted);
            ASSERT_NE (st.results[0], nullptr);
            EXPECT_EQ (st.results[0]->plugin, substituted ? "A-B" : "A");
            EXPECT_EQ (st.results[1] == nullptr, substituted);
            EXPECT_EQ (st.results[2]->plugin, "A-B");
            EXPECT_EQ (st.showA, substituted);
            // The failures shown for the results go with them.
            EXPECT_EQ (st.failures[0], substituted ? "D: KelvoCli: connection lost" : "A: timeout");
            EXPECT_EQ (st.failures[1], substituted ? "" : "B: KelvoCli crashed");
        }

    // Without an A-B result the substituted frame has no result at all.
    State st;
    st.compare = true;
    st.results = { resultOf ("A"), resultOf ("B"), nullptr };
    EXPECT_TRUE (substituteDifference (st));
    EXPECT_EQ (st.results[0], nullptr);
    EXPECT_EQ (st.results[1], nullptr);
}

TEST (FrameContent, TheTabsDrawing)
{
    struct Case { int mode, harmView; TabView view; };
    const Case cases[] = {
        { 0, 0, TabView::linear }, { 0, 2, TabView::linear },
        { 1, 0, TabView::thdAliasing }, { 1, 1, TabView::sweep2d }, { 1, 2, TabView::hammerstein },
        { 1, 3, TabView::thdAliasing }, { 1, -1, TabView::thdAliasing },
        { 2, 0, TabView::aliasing }, { 3, 0, TabView::imd }, { 4, 0, TabView::dynamics }, { 5, 0, TabView::ir },
        { 6, 0, TabView::scope }, { 7, 0, TabView::performance }, { 8, 1, TabView::checks },
        { 9, 0, TabView::none }, { -1, 0, TabView::none }, { 1000, 1, TabView::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tabViewFor (c.mode, c.harmView), c.view) << c.mode << " / " << c.harmView;
}

TEST (FrameContent, DragLabelText)
{
    Slot plugin;
    plugin.path = "/usr/lib/vst3/ZamEQ2.vst3";
    plugin.label = "ZamEQ2";
    EXPECT_EQ (dragLabelText (plugin, kRussian), "ZamEQ2");
    EXPECT_EQ (dragLabelText (plugin, kEnglish), "ZamEQ2");

    const Slot ref = Session::refSlot (3);
    EXPECT_EQ (dragLabelText (ref, kEnglish), "Reference PeakEQ 1k");
    EXPECT_EQ (dragLabelText (ref, kRussian), juce::String::fromUTF8 ("\xd0\xad\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xbd PeakEQ 1k"));
}

} // namespace
} // namespace kelvo::ui
