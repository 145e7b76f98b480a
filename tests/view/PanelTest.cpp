// The chain and library panel on the recording canvas: where things sit, what the rows and
// buttons show and push, the drop targets of a drag, the scrolled list, and a list made once
// however often frames are drawn.
#include "GeneratedBundles.h"
#include "Palette.h"
#include "Panel.h"
#include "RecordingCanvas.h"
#include "RefSlots.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::rgbOf;

const Slot kPlugin { "/p/Comp.vst3", -1, "Acme Comp", false };

Slot modelSlot() { return { kBuiltin, 3, refLabel (3), false }; } // kBuiltin is set up in another unit

/** A library of `count` plug-ins "Effect 1" ... by ten vendors, as one finished scan. */
LibrarySnapshot libraryOf (int count, uint64_t generation = 1)
{
    std::vector<LibEntry> entries;
    for (int i = 1; i <= count; ++i)
        entries.push_back ({ "Effect " + juce::String (i), "Maker " + juce::String ((i - 1) % 10 + 1),
                             "/p/Effect " + juce::String (i) + ".vst3", {} });
    std::sort (entries.begin(), entries.end(), [] (const LibEntry& a, const LibEntry& b)
    {
        return a.vendor.compareNatural (b.vendor) != 0 ? a.vendor.compareNatural (b.vendor) < 0
                                                       : a.name.compareNatural (b.name) < 0;
    });
    return { std::make_shared<const std::vector<LibEntry>> (std::move (entries)), generation };
}

struct PanelDrawing : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        frame.vg = canvas.vg;
        frame.width = 1280;
        frame.height = 800;
        frame.hits = &hits;
        frame.st.lang = kEnglish;
    }

    PanelOutput draw()
    {
        hits.clear();
        canvas.begin (frame.width, frame.height);
        const auto out = drawPanel (frame, in, cache, library);
        canvas.end();
        return out;
    }

    std::vector<Hit> of (Act act) const
    {
        std::vector<Hit> out;
        for (const auto& h : hits)
            if (h.act == act)
                out.push_back (h);
        return out;
    }

    /** Fills of exactly the rectangle (0, y, 260, h) in colour rgb. */
    int rowFills (float y, float h, unsigned rgb) const
    {
        int n = 0;
        for (const auto& d : canvas.of (Drawn::Kind::fill))
            n += rgbOf (d.colour) == rgb && std::abs (d.bounds.getY() - y) < 1.01f
                 && std::abs (d.bounds.getHeight() - h) < 2.01f && d.bounds.getWidth() > 258 ? 1 : 0;
        return n;
    }

    /** Texts in colour rgb whose glyphs start near x and lie within y0..y1. */
    int textsAt (float x, float y0, float y1, unsigned rgb) const
    {
        int n = 0;
        for (const auto& d : canvas.of (Drawn::Kind::text))
            n += rgbOf (d.colour) == rgb && std::abs (d.bounds.getX() - x) < 3 && d.bounds.getY() >= y0
                 && d.bounds.getBottom() <= y1 ? 1 : 0;
        return n;
    }

    test::RecordingCanvas canvas;
    std::vector<Hit> hits;
    Frame frame;
    PanelInput in;
    LibraryRowCache cache;
    LibrarySnapshot library;
};

// In the plug-in the playing row comes first; outside it the chains start under the top bar.
TEST_F (PanelDrawing, GeometryWithAndWithoutThePlayingRow)
{
    struct Case { bool inPlugin; float headerA, headerB, searchTop, listTop; size_t playing; };
    for (const auto c : { Case { true, 82, 264, 480, 516, 2 }, Case { false, 44, 226, 442, 478, 0 } })
    {
        SCOPED_TRACE (c.inPlugin);
        frame.st.inPlugin = c.inPlugin;
        const auto out = draw();
        const auto headers = of (Act::ChainHeader);
        ASSERT_EQ (headers.size(), 2u);
        EXPECT_EQ (headers[0].area, juce::Rectangle<float> (0, c.headerA, 260, 31));
        EXPECT_EQ (headers[1].area, juce::Rectangle<float> (0, c.headerB, 260, 31));
        EXPECT_EQ (headers[1].param, 1);
        ASSERT_EQ (of (Act::Search).size(), 1u);
        EXPECT_EQ (of (Act::Search)[0].area, juce::Rectangle<float> (14, c.searchTop, 232, 28));
        EXPECT_EQ (out.libViewport, juce::Rectangle<float> (0, c.listTop, 260, 800 - 50 - c.listTop));
        EXPECT_EQ (of (Act::Playing).size(), c.playing);
        EXPECT_EQ (of (Act::ChainRow).size(), 12u);
        // The library title sits 24 under the second chain's separator.
        EXPECT_EQ (textsAt (14, c.searchTop - 34, c.searchTop, kSecondary), 1);
    }
}

// The rows of a chain: buttons for each slot, the drop prompt on the first empty row only,
// a window button for hosted plug-ins in the plug-in only.
TEST_F (PanelDrawing, SlotRowsAndEmptyRows)
{
    frame.st.inPlugin = true;
    const float rowsA = 82 + 32;
    struct Case { int slots; int removes; int dropPrompts; };
    for (const auto c : { Case { 0, 0, 1 }, Case { 2, 2, 1 }, Case { 6, 6, 0 } })
    {
        SCOPED_TRACE (c.slots);
        frame.st.chains[0] = Chain ((size_t) c.slots, kPlugin);
        draw();
        EXPECT_EQ ((int) of (Act::Remove).size(), c.removes);
        EXPECT_EQ ((int) of (Act::Bypass).size(), c.removes);
        EXPECT_EQ ((int) of (Act::SlotLabel).size(), c.removes);
        EXPECT_EQ (textsAt (36, rowsA, rowsA + 144, kLabel), c.dropPrompts);
        if (c.slots < 6)
        {
            EXPECT_EQ (textsAt (36, rowsA + 24 * (float) c.slots, rowsA + 24 * (float) (c.slots + 1), kLabel), 1);
        }
    }

    frame.st.chains[0] = { kPlugin, modelSlot() };
    frame.st.chains[1] = { kPlugin };
    draw();
    const auto editors = of (Act::Editor);
    ASSERT_EQ (editors.size(), 2u); // a reference model has no window
    EXPECT_EQ (editors[0].param, 0);
    EXPECT_EQ (editors[1].param, 10);
    EXPECT_EQ (editors[0].area, juce::Rectangle<float> (180, rowsA, 20, 24));
    const auto labels = of (Act::SlotLabel);
    EXPECT_FLOAT_EQ (labels[0].area.getWidth(), 190 - 12);
    EXPECT_FLOAT_EQ (labels[1].area.getWidth(), 214 - 12);
    EXPECT_EQ (of (Act::Remove)[1].area, juce::Rectangle<float> (228, rowsA + 24, 20, 24));
    EXPECT_EQ (of (Act::Remove)[1].param, 1);

    frame.st.inPlugin = false;
    draw();
    EXPECT_TRUE (of (Act::Editor).empty());
    EXPECT_FLOAT_EQ (of (Act::SlotLabel)[0].area.getWidth(), 214 - 12);
}

// A bypassed slot: muted label with a strike-through and a muted power symbol.
TEST_F (PanelDrawing, BypassedSlotIsStruckThrough)
{
    Slot off = kPlugin;
    off.bypass = true;
    frame.st.chains[0] = { off };
    draw();
    const float cy = 44 + 32 + 12;
    int strikes = 0, mutedSymbols = 0;
    for (const auto& d : canvas.of (Drawn::Kind::stroke))
    {
        if (rgbOf (d.colour) != kMuted)
            continue;
        if (d.bounds.getHeight() < 3 && std::abs (d.bounds.getCentreY() - (std::round (cy) + 0.5f)) < 0.6f && d.bounds.getX() < 37)
            ++strikes;
        if (std::abs (d.bounds.getCentreX() - 214) < 1.5f)
            ++mutedSymbols;
    }
    EXPECT_EQ (strikes, 1);
    EXPECT_EQ (mutedSymbols, 1);
    EXPECT_EQ (textsAt (36, cy - 12, cy + 12, kMuted), 1);
}

// What lights up under the pointer: the filled rows and the first empty row when idle; while
// a library row is dragged rows 0..n, while a slot is dragged every row.
TEST_F (PanelDrawing, HoverAndDropTargets)
{
    frame.st.chains[0] = { kPlugin, kPlugin };
    const float rows = 44 + 32;
    struct Case { bool started; int origin; int row; unsigned fill; };
    const Case cases[] = {
        { false, 0, 1, kHover }, { false, 0, 2, kHover }, { false, 0, 3, 0 },
        { true, 1, 0, kSelected }, { true, 1, 2, kSelected }, { true, 1, 4, 0 },
        { true, 2, 4, kSelected }, { true, 2, 5, kSelected },
        { false, 1, 1, kHover },  // pressed on a library row but not moved yet
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.origin) + (c.started ? " dragging" : " idle") + " row " + juce::String (c.row));
        in.dragStarted = c.started;
        in.dragOrigin = c.origin;
        const float y = rows + 24 * (float) c.row;
        frame.mouseX = 100;
        frame.mouseY = y + 5;
        draw();
        EXPECT_EQ (rowFills (y, 24, kHover), c.fill == kHover ? 1 : 0);
        EXPECT_EQ (rowFills (y, 24, kSelected), c.fill == kSelected ? 1 : 0);
    }

    // x 260 is the panel's edge, outside it.
    in = {};
    frame.mouseX = 260;
    frame.mouseY = rows + 5;
    draw();
    EXPECT_EQ (rowFills (rows, 24, kHover), 0);
}

// Chain latency in the header: only with a sweep in the frame's result and an active slot.
TEST_F (PanelDrawing, LatencyNeedsASweepAndAnActiveSlot)
{
    auto withSweep = std::make_shared<ChainResult>();
    withSweep->magnitude = { { 20, 1000, 20000 }, { 0, 0, 0 } };
    withSweep->latency_measured = 64.004;
    auto noSweep = std::make_shared<ChainResult>();
    noSweep->latency_measured = 64;
    Slot off = kPlugin;
    off.bypass = true;

    struct Case { const char* name; std::shared_ptr<const ChainResult> result; Chain chain; int texts; };
    const Case cases[] = {
        { "sweep, active slot", withSweep, { kPlugin }, 1 },
        { "no result", nullptr, { kPlugin }, 0 },
        { "no sweep", noSweep, { kPlugin }, 0 },
        { "all bypassed", withSweep, { off }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        frame.st.results = { c.result, nullptr, nullptr };
        frame.st.chains[0] = c.chain;
        draw();
        int right = 0;
        for (const auto& d : canvas.of (Drawn::Kind::text))
            right += rgbOf (d.colour) == kLabel && d.bounds.getY() < 44 + 31 && std::abs (d.bounds.getRight() - 246) < 3 ? 1 : 0;
        EXPECT_EQ (right, c.texts);
    }
}

// In A-B mode the difference stands in A's place, and its response peak is no latency of chain
// A: each chain's header shows its own latency as measured for the alignment, whole samples,
// or that a chain without output has none.
TEST_F (PanelDrawing, DifferenceModeShowsEachChainsOwnLatency)
{
    auto difference = std::make_shared<ChainResult>();
    difference->diff = true;
    difference->magnitude = { { 20, 1000, 20000 }, { 0, 0, 0 } };
    difference->latency_measured = 1.41;
    difference->lat_a = 0;
    difference->lat_b = 64;
    frame.st.results = { difference, nullptr, nullptr };
    frame.st.chains[0] = { kPlugin };
    frame.st.chains[1] = { kPlugin };
    frame.diff = true;

    const auto headerTexts = [this]
    {
        std::vector<float> widths; // the latency texts right-aligned at 246, top to bottom
        for (const auto& d : canvas.of (Drawn::Kind::text))
            if (rgbOf (d.colour) == kLabel && std::abs (d.bounds.getRight() - 246) < 3 && d.bounds.getHeight() < 20
                && d.bounds.getY() < 400)
                widths.push_back (d.bounds.getWidth());
        return widths;
    };
    const auto widthOf = [this] (const juce::String& text)
    {
        nvgFontFace (canvas.vg, "sans");
        nvgFontSize (canvas.vg, 12);
        return textWidth (canvas.vg, text);
    };

    draw();
    auto widths = headerTexts();
    ASSERT_EQ (widths.size(), 2u);
    EXPECT_NEAR (widths[0], widthOf ("0 smp"), 3);
    EXPECT_NEAR (widths[1], widthOf ("64 smp"), 3);

    difference->lat_b.reset();
    draw();
    widths = headerTexts();
    ASSERT_EQ (widths.size(), 2u);
    EXPECT_NEAR (widths[1], widthOf ("latency undetermined"), 3);

    // Outside A-B mode the same result is a chain's own, with its measured latency.
    frame.diff = false;
    draw();
    widths = headerTexts();
    ASSERT_EQ (widths.size(), 1u);
    EXPECT_NEAR (widths[0], widthOf ("1.41 smp"), 3);
}

// Scroll: beyond the end clamps to the limit, below 0 to 0; a list shorter than the viewport
// has limit 0 and no scroll bar. Each visible entry's param indexes the published slots.
TEST_F (PanelDrawing, ScrollClampsAndRowsIndexTheSlots)
{
    library = libraryOf (40);
    in.libScroll = 1e6f;
    auto out = draw();
    const auto& list = *cache.listFor ({}, kEnglish, library);
    const float v = out.libViewport.getHeight();
    EXPECT_FLOAT_EQ (out.libScrollMax, list.contentHeight - v);
    EXPECT_FLOAT_EQ (out.libScroll, out.libScrollMax);
    ASSERT_EQ (out.libSlots, list.slots);
    ASSERT_EQ ((int) out.libSlots->size(), 7 + 40);

    // Scrolled to the end: the last entry is the last visible row, at the viewport's bottom.
    const auto rows = of (Act::LibraryRow);
    ASSERT_FALSE (rows.empty());
    EXPECT_EQ (rows.back().param, 46);
    EXPECT_FLOAT_EQ (rows.back().area.getBottom(), out.libViewport.getBottom());
    EXPECT_LE ((float) rows.size(), v / 21 + 2);
    for (const auto& h : rows)
    {
        EXPECT_TRUE (out.libViewport.contains (h.area)); // clipped to the viewport
        EXPECT_FLOAT_EQ (h.area.getWidth(), 254);
    }
    // The scroll bar's thumb rests at the bottom.
    int thumbs = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        if (std::abs (d.bounds.getX() - 255) < 1.1f && d.bounds.getWidth() < 5)
        {
            ++thumbs;
            EXPECT_NEAR (d.bounds.getBottom(), out.libViewport.getBottom(), 1.1);
        }
    EXPECT_EQ (thumbs, 1);

    in.libScroll = -30;
    out = draw();
    EXPECT_FLOAT_EQ (out.libScroll, 0);
    EXPECT_EQ (of (Act::LibraryRow)[0].param, 0);
    EXPECT_FLOAT_EQ (of (Act::LibraryRow)[0].area.getY(), out.libViewport.getY() + 26);

    // The list shrinks under the viewport: no limit, no scroll, no bar.
    in.search = "effect 12";
    in.libScroll = 500;
    out = draw();
    EXPECT_FLOAT_EQ (out.libScrollMax, 0);
    EXPECT_FLOAT_EQ (out.libScroll, 0);
    ASSERT_EQ (of (Act::LibraryRow).size(), 1u);
    EXPECT_EQ ((*out.libSlots)[0].label, "Maker 2 Effect 12");
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        EXPECT_FALSE (std::abs (d.bounds.getX() - 255) < 1.1f && d.bounds.getWidth() < 5);
}

TEST_F (PanelDrawing, LastAddedRowIsSelectedAndEmptySearchSaysSo)
{
    library = libraryOf (3);
    frame.st.lastAdded = "builtin#2";
    auto out = draw();
    const auto rows = of (Act::LibraryRow);
    ASSERT_GT (rows.size(), 3u);
    EXPECT_EQ (rowFills (rows[2].area.getY(), 21, kSelected), 1);
    EXPECT_EQ (rowFills (rows[1].area.getY(), 21, kSelected), 0);

    in.search = "no such plug-in";
    out = draw();
    EXPECT_TRUE (of (Act::LibraryRow).empty());
    EXPECT_TRUE (out.libSlots->empty());
    EXPECT_EQ (textsAt (14, out.libViewport.getY(), out.libViewport.getY() + 24, kMuted), 1);
}

// A plug-in module being tried in a process of its own, or refused after it was, says so with
// a short word: at the end of its slot's label room, and in its library row in place of the
// format tag. A refusal in the warning colour, the trial in the label colour; the names give
// way, never run under the word.
TEST_F (PanelDrawing, ModuleNotesShowInTheSlotAndTheLibraryRow)
{
    frame.st.inPlugin = true;
    library = libraryOf (3);
    in.search = "Effect";  // the three plug-ins, each under its vendor
    frame.st.chains[0] = { kPlugin, kPlugin };
    frame.st.moduleNotes = std::make_shared<const ModuleNotes> (ModuleNotes {
        { kPlugin.path, ModuleNote::crashes },
        { "/p/Effect 1.vst3", ModuleNote::hangs },
        { "/p/Effect 2.vst3", ModuleNote::checking } });

    const auto rightAligned = [this] (float right, float y0, float y1, unsigned rgb)
    {
        std::vector<juce::Rectangle<float>> found;
        for (const auto& d : canvas.of (Drawn::Kind::text))
            if (rgbOf (d.colour) == rgb && std::abs (d.bounds.getRight() - right) < 2.5f && d.bounds.getY() >= y0
                && d.bounds.getBottom() <= y1)
                found.push_back (d.bounds);
        return found;
    };

    const auto out = draw();
    const float rowsA = 82 + 32;
    for (int row = 0; row < 2; ++row)
    {
        SCOPED_TRACE (row);
        const float y = rowsA + 24 * (float) row;
        // The window button starts at 180: the word ends 4 before it.
        const auto words = rightAligned (176, y, y + 24, kAccent);
        ASSERT_EQ (words.size(), 1u);
        for (const auto& d : canvas.of (Drawn::Kind::text))
        {
            if (rgbOf (d.colour) == kInk && d.bounds.getY() >= y && d.bounds.getBottom() <= y + 24)
            {
                EXPECT_LT (d.bounds.getRight(), words[0].getX());
            }
        }
    }

    // Three entries: Effect 1 refused, Effect 2 being tried, Effect 3 with its tag.
    const auto rows = of (Act::LibraryRow);
    ASSERT_EQ (rows.size(), 3u);
    ASSERT_EQ ((*out.libSlots)[0].path, "/p/Effect 1.vst3");
    const auto rowText = [&] (int k, unsigned rgb) { return rightAligned (246, rows[(size_t) k].area.getY(), rows[(size_t) k].area.getBottom(), rgb); };
    EXPECT_EQ (rowText (0, kAccent).size(), 1u);
    EXPECT_EQ (rowText (0, kMuted).size(), 0u);
    EXPECT_EQ (rowText (1, kLabel).size(), 1u);
    EXPECT_EQ (rowText (1, kMuted).size(), 0u);
    EXPECT_EQ (rowText (2, kMuted).size(), 1u);
    EXPECT_EQ (rowText (2, kAccent).size() + rowText (2, kLabel).size(), 0u);

    // Without notes nothing of the kind is drawn.
    frame.st.moduleNotes = nullptr;
    draw();
    EXPECT_TRUE (rightAligned (176, rowsA, rowsA + 48, kAccent).empty());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (rowText (k, kMuted).size(), 1u);
}

// Every note's word, in either language, leaves the slot's name room to be told by: its
// start, at least, shows before the word.
TEST_F (PanelDrawing, EveryModuleNoteLeavesTheNameItsStart)
{
    constexpr float kLabelX = 36;          // where a slot's name starts
    constexpr float kNameStartRoom = 40;   // a few letters of it
    frame.st.inPlugin = true;
    frame.st.chains[0] = { kPlugin };
    for (const Lang lang : { kRussian, kEnglish })
        for (const ModuleNote note : { ModuleNote::checking, ModuleNote::crashes, ModuleNote::endsProcess, ModuleNote::hangs,
                                       ModuleNote::toolNotStarted })
        {
            const juce::String word = moduleNoteWord (lang, note);
            SCOPED_TRACE (word);
            frame.st.lang = lang;
            frame.st.moduleNotes = std::make_shared<const ModuleNotes> (ModuleNotes { { kPlugin.path, note } });
            draw();
            // The word: the text that ends 4 before the window button, in the first slot's row.
            const float rowY = 82 + 32;
            const unsigned colour = note == ModuleNote::checking ? kLabel : kAccent;
            int words = 0;
            for (const auto& d : canvas.of (Drawn::Kind::text))
                if (rgbOf (d.colour) == colour && std::abs (d.bounds.getRight() - 176) < 2.5f && d.bounds.getY() >= rowY
                    && d.bounds.getBottom() <= rowY + 24)
                {
                    ++words;
                    EXPECT_GE (d.bounds.getX(), kLabelX + kNameStartRoom) << d.bounds.getX();
                }
            EXPECT_EQ (words, 1);
        }
}

// The library list is made once for a search, language and scan, however many frames draw
// it and wherever they scroll; only a change of one of the three makes it again. A frame's
// drawing work then follows the viewport, not the number of installed plug-ins: 500 bundles
// draw about as many texts as 5 (both fill the viewport).
TEST_F (PanelDrawing, ListMadeOncePerScanWhateverTheLibrarySize)
{
    test::TempFolder few ("kelvo-panel"), many ("kelvo-panel");
    ASSERT_TRUE (few.made() && many.made());
    ASSERT_TRUE (test::writeEffectBundles (few.folder, 5));
    ASSERT_TRUE (test::writeEffectBundles (many.folder, 500));

    std::vector<size_t> textsPerFrame;
    for (const auto* folder : { &few, &many })
    {
        Library::Folders folders;
        folders.vst3.add (folder->folder);
        LibraryStore store (folders);
        store.requestScan();
        ASSERT_TRUE (store.waitForScanAfter (0, 20000));
        library = store.latest();

        LibraryRowCache fresh;
        std::swap (cache, fresh);
        size_t mostTexts = 0;
        for (int frameNo = 0; frameNo < 60; ++frameNo)
        {
            in.libScroll = (float) (frameNo * 37 % 400);
            frame.mouseY = (float) (520 + frameNo % 200);
            const auto out = draw();
            ASSERT_EQ ((int) out.libSlots->size(), 7 + library.size());
            mostTexts = std::max (mostTexts, canvas.of (Drawn::Kind::text).size());
        }
        EXPECT_EQ (cache.computations(), 1) << library.size() << " plug-ins";
        textsPerFrame.push_back (mostTexts);

        // A new scan of the same folder is a new generation: the list is made again, once.
        store.requestScan();
        ASSERT_TRUE (store.waitForScanAfter (library.generation, 20000));
        library = store.latest();
        for (int frameNo = 0; frameNo < 5; ++frameNo)
            draw();
        EXPECT_EQ (cache.computations(), 2);
    }
    // Drawing every row of 500 would take over a thousand texts.
    EXPECT_LT (textsPerFrame[1], textsPerFrame[0] * 2);
}

} // namespace
} // namespace kelvo::ui
