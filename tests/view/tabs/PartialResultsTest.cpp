// Every view of the harmonics and aliasing tabs drawn from empty and partial results: a
// group missing, lists empty or of different lengths, one point, every value -999 or NaN,
// odd settings. Built with the standard library's bounds checks on (as are the tabs and the
// plot kit in this executable), so an index past the end of a list stops the test instead of
// reading whatever lies beyond.
#include "AliasingTab.h"
#include "HammerView.h"
#include "HarmonicsResults.h"
#include "HarmonicsTab.h"
#include "RecordingCanvas.h"
#include "Sweep2DView.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::ui
{
namespace
{

using test::kGap;
using test::RecordingCanvas;

/** Fills every group of a result with lists from `list` and numbers from `number`. */
void fillEverything (ChainResult& r, const std::function<std::vector<double> (int)>& list, double number)
{
    // Each list comes from its own index, 0 to 14, so a generator can give every field a different
    // length; the single `number` fills every scalar.
    r.fs = number;
    r.level = number;
    r.thdFreqs = list (0);
    r.thd_db = list (1);
    r.aliasing_db = list (2);
    r.thd_limit_db = list (3);
    r.aliasing_limit_db = list (4);

    // One row is built and then copied four times into `r.tones`, so every tone carries the same
    // spectrum and products.
    ToneRow tone;
    tone.freq = number;
    tone.thd_f_db = tone.aliasing_db = tone.thd_limit_db = tone.aliasing_limit_db = number;
    tone.method_floor_db = number;
    tone.harmonics_in_band = 2;
    tone.spec = { list (5), list (6) };
    const auto fs = list (7), dbs = list (8);
    // The loop runs to the longer of the two lists, so a product exists even where one list has no
    // entry and `test::valueOr` supplies that side. Orders start at 2 and every odd-indexed
    // product is flagged; with no frequencies and 40 levels there are 40 products of orders 2 to
    // 41.
    for (size_t i = 0; i < fs.size() || i < dbs.size(); ++i)
        tone.products.push_back ({ (int) i + 2, test::valueOr (fs, i, number), test::valueOr (dbs, i, number), i % 2 == 1 });
    r.tones.assign (4, tone);

    r.hammerFreqs = list (9);
    r.hammer_db = { list (10), list (11), list (12) };
    r.hammer_limit_db = { list (13), list (14) };
    r.hammer_range_db = number;
}

/** One case: a result (or none) and the State's settings. */
struct PartialCase
{
    const char* name;
    // Returning null gives the views no result at all in any slot.
    std::function<std::shared_ptr<ChainResult>()> result; // null: no result at all
    std::function<void (State&)> settings = [] (State&) {};
};

std::vector<PartialCase> partialCases()
{
    // List `i` gets `sizes[i % sizes.size()]` copies of `v`. With `{ 32 }` every list is 32 long;
    // in the case below, the frequency indices 0, 5, 7 and 9 get 0 entries while the values get
    // 40, or 50 for the spectrum levels.
    const auto sized = [] (std::vector<size_t> sizes, double v)
    {
        return [sizes, v] (int i) { return std::vector<double> (sizes[(size_t) i % sizes.size()], v); };
    };
    std::vector<PartialCase> cases;
    cases.push_back ({ "no result", [] { return nullptr; } });
    cases.push_back ({ "no group", [] { return std::make_shared<ChainResult>(); } });
    cases.push_back ({ "frequencies but no values", [] {
        auto r = std::make_shared<ChainResult>();
        r->thdFreqs = test::logFrequencies (32);
        r->hammerFreqs = test::logFrequencies (100);
        r->hammer_db.assign (3, {});
        r->tones.assign (4, ToneRow {});
        // The sweep claims 360 by 240 cells but holds none, so a view that trusts `cols` and
        // `rows` would index an empty list.
        r->sweep2d.valid = true; // the flag alone, no cells
        r->sweep2d.cols = 360;
        r->sweep2d.rows = 240;
        return r; } });
    cases.push_back ({ "values but no frequencies", [sized] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, sized ({ 0, 40, 40, 40, 40, 0, 50, 0, 40, 0, 40, 40, 40, 40, 40 }, -40), -40);
        return r; } });
    cases.push_back ({ "one point", [] {
        auto r = std::make_shared<ChainResult>();
        // Indices 0, 5, 7 and 9 are the frequency lists, so they get 1000 Hz; every other list
        // gets a single level.
        fillEverything (*r, [] (int i) { return std::vector<double> { i == 0 || i == 5 || i == 7 || i == 9 ? 1000.0 : -40.0 }; }, -40);
        r->sweep2d = test::madeSweep2D (1, 1, 1, [] (int, int) { return 0.0f; })->sweep2d;
        return r; } });
    cases.push_back ({ "lists of different lengths", [] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, [] (int i) {
            // Frequency lists long, the others each of its own shorter or longer length.
            const bool frequencies = i == 0 || i == 5 || i == 7 || i == 9;
            // Frequency lists grow as 32 + 3i (32, 47, 53, 59). The others get 7i mod 45 entries
            // of -30 - i: index 1 gets 7, index 6 gets 42, index 8 gets 11 and index 13 gets 1.
            return frequencies ? test::logFrequencies (32 + 3 * i) : std::vector<double> ((size_t) (7 * i % 45), -30.0 - i); }, -30);
        r->sweep2d = test::madeSweep2D (360, 240, 6, [] (int row, int col) { return (float) -((row + col) % 160); })->sweep2d;
        // This leaves 100 sweep frequencies for 360 columns.
        r->sweep2d.sweep_f.resize (100); // fewer than the columns
        return r; } });
    cases.push_back ({ "every value -999", [sized] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, sized ({ 32 }, -999), -999);
        auto s = test::madeSweep2D (40, 30, -999, [] (int, int) { return -999.0f; })->sweep2d;
        s.f0 = s.f1 = -999;
        s.sweep_f.assign (40, -999);
        r->sweep2d = s;
        return r; } });
    cases.push_back ({ "every value NaN", [sized] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, sized ({ 32 }, kGap), kGap);
        auto s = test::madeSweep2D (40, 30, kGap, [] (int, int) { return std::nanf (""); })->sweep2d;
        s.f0 = s.f1 = kGap;
        s.sweep_f.assign (40, kGap);
        r->sweep2d = s;
        return r; } });
    cases.push_back ({ "frequencies zero or negative", [] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, [] (int i) { return std::vector<double> (20, i == 0 || i == 5 || i == 7 || i == 9 ? -5.0 : -40.0); }, 0);
        r->sweep2d = test::madeSweep2D (20, 20, 0, [] (int, int) { return -50.0f; })->sweep2d;
        r->sweep2d.f0 = 0;
        return r; } });
    cases.push_back ({ "odd settings", [] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, [] (int i) { return i == 0 || i == 5 || i == 7 || i == 9 ? test::logFrequencies (32) : std::vector<double> (32, -40.0); }, -40);
        r->sweep2d = test::madeSweep2D (36, 24, 6, [] (int, int) { return -50.0f; })->sweep2d;
        return r; },
        [] (State& st) { st.viewChain = 9; st.aliasTone = -1; st.sweep2dRange = 99; } });
    cases.push_back ({ "tone past the list", [sized] {
        auto r = std::make_shared<ChainResult>();
        fillEverything (*r, sized ({ 32 }, -40), -40);
        // Only two tones remain while the setting below selects tone 3.
        r->tones.resize (2);
        return r; },
        [] (State& st) { st.aliasTone = 3; } });
    return cases;
}

struct View
{
    const char* name;
    std::function<void (Frame&)> draw;
    // This is the lower bound on hits that the test checks for every case, whatever the data.
    size_t fewestHits; // what its header alone pushes in the empty picture
};

TEST (PartialResults, EveryViewDrawsWithoutReadingPastAList)
{
    RecordingCanvas canvas;
    ASSERT_NE (canvas.vg, nullptr);
    Sweep2DImages images;
    const View views[] = {
        { "harmonics", drawHarmonics, 3 },
        { "aliasing", drawAliasing, 15 },
        { "2-D sweep", [&images] (Frame& f) { drawSweep2D (f, images); }, 16 },
        { "Hammerstein", drawHammer, 13 },
    };
    // The pointer sits off the frame at (-1, -1), then at three spots inside the 1020 by 800
    // frame.
    const juce::Point<float> pointers[] = { { -1, -1 }, { 300, 400 }, { 962, 700 }, { 61, 116 } };

    for (const auto& c : partialCases())
        for (bool diff : { false, true })
        {
            // The result is made anew for each pass, so the plain and A−B passes never share one.
            const auto made = c.result();
            State st;
            st.lang = kEnglish;
            st.chains[0].push_back ({ "builtin", 1, "Poly", false });
            // In A−B mode the B slot stays empty; otherwise the same result fills all three slots.
            st.results = { made, diff ? nullptr : made, made };
            // The case's settings run last, so they override the defaults above.
            c.settings (st);
            for (const auto& view : views)
                for (const auto& pointer : pointers)
                {
                    SCOPED_TRACE (juce::String (c.name) + (diff ? ", A-B, " : ", ") + view.name + " at "
                                  + juce::String (pointer.x) + ", " + juce::String (pointer.y));
                    std::vector<Hit> hits;
                    Frame f;
                    f.vg = canvas.vg;
                    f.st = st;
                    f.diff = diff;
                    f.width = 1020;
                    f.height = 800;
                    f.mouseX = pointer.x;
                    f.mouseY = pointer.y;
                    // The view pushes its clickable areas into this local list, which is then
                    // checked against `fewestHits`.
                    f.hits = &hits;
                    f.hitX = 260;
                    // Each draw sits between the canvas's begin and end before its records are
                    // checked.
                    canvas.begin();
                    view.draw (f);
                    canvas.end();
                    // The header is always there to switch away from a broken result.
                    EXPECT_GE (hits.size(), view.fewestHits);
                    // Every record's bounds must be finite, so a -999, NaN or zero-frequency value
                    // that leaks into geometry fails here.
                    EXPECT_FALSE (canvas.drawn.empty());
                    for (const auto& d : canvas.drawn)
                        EXPECT_TRUE (std::isfinite (d.bounds.getX()) && std::isfinite (d.bounds.getY())
                                     && std::isfinite (d.bounds.getWidth()) && std::isfinite (d.bounds.getHeight()));
                }
        }
    // The images are closed through the canvas's context while that context still exists.
    images.close (canvas.vg);
}

} // namespace
} // namespace kelvo::ui
