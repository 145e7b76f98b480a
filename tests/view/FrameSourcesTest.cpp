// Whether a timer tick needs a frame: the key of a frame's sources changes with everything the
// window shows (a table, one kind of change per row) and with nothing else, clocks included.
#include "FrameSources.h"
#include "RefSlots.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::ui
{
namespace
{

/** A window showing a measured result 20.2 s old, live measuring off, at the design size. */
FrameSources measuredWindow()
{
    // Starts from a default FrameSources and sets only what the cases below read or change; every
    // other field keeps its default, so each test starts from the same base.
    FrameSources src;
    auto& st = src.state;
    st.lang = kEnglish;
    st.live = false;
    st.chains[0] = { { kBuiltin, 3, "PeakEQ", false } };
    // A fresh default ChainResult changes the key (the "a new result" case), so the key tells
    // results apart by object rather than by content; the static makes every call share one
    // object, which the same-sources check relies on.
    static const auto measured = std::make_shared<const ChainResult>();
    st.results[kTargetA] = measured;
    // The result lands at 50 000 ms and the clock below reads 70 200 ms, so its age is 20.2 s.
    st.lastResultMs = 50000;
    // A 1280 by 800 window with the pointer at 400, 300.
    src.input = { 1280, 800, { 400, 300 }, 50000 + 20200 };
    // Generation 1, so the scan case that sets 2 is a real change.
    src.library.generation = 1;
    return src;
}

// Clears chain A's result so that no age is shown, and only other clocks, such as the caret, can
// move the key.
void noResult (FrameSources& s)
{
    s.state.results[kTargetA] = nullptr;
}

TEST (FrameKey, ChangesWithEverythingTheWindowShows)
{
    struct Case
    {
        const char* what;
        std::function<void (FrameSources&)> change;
    };
    // Each row moves one thing the window shows away from its base value; a row that leaves the
    // key unchanged fails with its name.
    const Case cases[] = {
        { "tab", [] (FrameSources& s) { s.state.mode = 5; } },
        { "harmonics view", [] (FrameSources& s) { s.state.harmView = 2; } },
        { "language", [] (FrameSources& s) { s.state.lang = kRussian; } },
        { "test level", [] (FrameSources& s) { s.state.level = -6; } },
        { "channel", [] (FrameSources& s) { s.state.channel = "M"; } },
        { "a new result", [] (FrameSources& s) { s.state.results[kTargetA] = std::make_shared<ChainResult>(); } },
        { "a result dropped", [] (FrameSources& s) { s.state.results[kTargetA] = nullptr; } },
        { "a job starts", [] (FrameSources& s) { s.state.status = "A: sweep"; } },
        { "a job fails", [] (FrameSources& s) { s.state.lastError = "A: timeout"; } },
        { "a slot bypassed", [] (FrameSources& s) { s.state.chains[0][0].bypass = true; } },
        { "a slot added", [] (FrameSources& s) { s.state.chains[1].push_back ({ kBuiltin, 5, "Comp", false }); } },
        { "comparing", [] (FrameSources& s) { s.state.compare = true; } },
        { "live switch", [] (FrameSources& s) { s.state.live = true; } },
        { "playing chain", [] (FrameSources& s) { s.state.playing = 1; } },
        // The view options of the tabs, and the rest of the State, field by field.
        { "chain A hidden", [] (FrameSources& s) { s.state.showA = false; } },
        { "chain B hidden", [] (FrameSources& s) { s.state.showB = false; } },
        { "phase", [] (FrameSources& s) { s.state.phase = true; } },
        { "aliasing tone", [] (FrameSources& s) { s.state.aliasTone = 3; } },
        { "single chain view", [] (FrameSources& s) { s.state.viewChain = 1; } },
        { "IMD view", [] (FrameSources& s) { s.state.imdView = 1; } },
        { "dynamics view", [] (FrameSources& s) { s.state.dynView = 1; } },
        { "scope waveform", [] (FrameSources& s) { s.state.wave = 2; } },
        { "scope frequency", [] (FrameSources& s) { s.state.scopeFreq = 1; } },
        { "scope view", [] (FrameSources& s) { s.state.scopeView = 1; } },
        { "IR view", [] (FrameSources& s) { s.state.irView = 1; } },
        { "2-D sweep range", [] (FrameSources& s) { s.state.sweep2dRange = 2; } },
        { "in the plug-in", [] (FrameSources& s) { s.state.inPlugin = true; } },
        { "focused chain", [] (FrameSources& s) { s.state.target = 1; } },
        { "last added slot", [] (FrameSources& s) { s.state.lastAdded = "builtin#3"; } },
        { "the result's time", [] (FrameSources& s) { s.state.lastResultMs += 1; } },
        { "window size", [] (FrameSources& s) { s.input.width = 1180; s.input.height = 740; } },
        { "pointer", [] (FrameSources& s) { s.input.mouse.x += 1; } },
        { "the result's age as written", [] (FrameSources& s) { s.input.nowMs += 1000; } }, // 20 s to 21 s
        { "search text", [] (FrameSources& s) { s.search = "zam"; } },
        { "search focus", [] (FrameSources& s) { s.searchFocused = true; } },
        { "library scrolled", [] (FrameSources& s) { s.libScroll = 80; } },
        { "a drag started", [] (FrameSources& s) { s.drag.origin = Drag::kLibraryRow; s.drag.started = true; } },
        { "a new library scan", [] (FrameSources& s) { s.library.generation = 2; } },
        { "update notice", [] (FrameSources& s) { s.notice = { true, "1.1.0" }; } },
        { "promo link", [] (FrameSources& s) { s.promoTitle = "Mixing course"; } },
    };

    // Taken from two fresh windows, so the key must not depend on how often it is computed.
    const auto base = frameKey (measuredWindow());
    EXPECT_EQ (frameKey (measuredWindow()), base) << "the same sources, the same key";
    for (const auto& c : cases)
    {
        // A fresh window per case, so changes never pile up and each failure names one cause.
        auto src = measuredWindow();
        c.change (src);
        EXPECT_NE (frameKey (src), base) << c.what;
    }
}

// Only the clock moves here; the key changes only when a text or caret drawn from the clock does.
TEST (FrameKey, ClocksCountOnlyThroughWhatTheyChangeOnScreen)
{
    struct Case
    {
        const char* what;
        std::function<void (FrameSources&)> setUp;
        double laterMs;   // how much later the second key is taken
        bool changes;
    };
    // Below 10 s the age is written in tenths: 3.42 s to 3.46 s turns "3.4" into "3.5", while 3.41
    // s to 3.44 s stays "3.4". At 700 s with live off no age is shown, so five more seconds leave
    // the key alone; with live on, one more second still changes it.
    const Case cases[] = {
        { "whole seconds: within one", [] (FrameSources&) {}, 250, false },          // 20.2 s, 20.45 s: "20"
        { "whole seconds: the next one", [] (FrameSources&) {}, 400, true },         // 20.6 s: "21"
        { "tenths below 10 s", [] (FrameSources& s) { s.input.nowMs = s.state.lastResultMs + 3420; }, 40, true },
        { "within a tenth", [] (FrameSources& s) { s.input.nowMs = s.state.lastResultMs + 3410; }, 30, false },
        { "no result: no age", noResult, 5000, false },
        { "old and not live: no age", [] (FrameSources& s) { s.input.nowMs = s.state.lastResultMs + 700000; }, 5000, false },
        { "old and live: still counting", [] (FrameSources& s) { s.state.live = true; s.input.nowMs = s.state.lastResultMs + 700000; }, 1000, true },
        { "harmonics tab: the limit note instead", [] (FrameSources& s) { s.state.mode = 1; }, 5000, false },
        // Without a result, so that no age is shown: the caret is on for 530 ms from 530 s.
        { "search box focused: the caret blinks", [] (FrameSources& s) { noResult (s); s.searchFocused = true; s.input.nowMs = 530000; }, 530, true },
        { "search box focused: between blinks", [] (FrameSources& s) { noResult (s); s.searchFocused = true; s.input.nowMs = 530000; }, 500, false },
        { "search box not focused", [] (FrameSources& s) { noResult (s); s.input.nowMs = 530000; }, 530, false },
    };
    for (const auto& c : cases)
    {
        auto src = measuredWindow();
        c.setUp (src);
        const auto before = frameKey (src);
        // setUp may set the clock outright; laterMs is added to whatever it left.
        src.input.nowMs += c.laterMs;
        EXPECT_EQ (frameKey (src) != before, c.changes) << c.what;
    }
}

TEST (FrameKey, StatusLineReadsTheDifferenceWhileComparing)
{
    // With comparing on, the status line describes the A-B result: replacing it changes the
    // key through the State; with no A-B result yet the age is not shown at all.
    auto src = measuredWindow();
    // Without a difference result the key holds three status texts; storing one under kTargetDiff
    // makes five. The joined texts are printed on failure to show what the key held.
    src.state.compare = true;
    const auto key = frameKey (src);
    EXPECT_EQ (key.statusTexts.size(), 3) << key.statusTexts.joinIntoString (" | ");
    src.state.results[kTargetDiff] = std::make_shared<ChainResult>();
    EXPECT_EQ (frameKey (src).statusTexts.size(), 5) << frameKey (src).statusTexts.joinIntoString (" | ");
}

TEST (FrameKey, PartsToDraw)
{
    // The three flags read as whole frame, status line, search box, as the names of these values
    // show; both redraws the status line and the box but not the whole window.
    const FrameParts nothing, whole { true, false, false }, status { false, true, false }, box { false, false, true },
        both { false, true, true };
    // The result 55.55 s old ("56 s"), the caret off until 450 ms from now.
    const auto focused = [] (FrameSources& s) { s.searchFocused = true; s.input.nowMs = 50000 + 55550; };
    struct Case
    {
        const char* what;
        // setUp goes into both keys and change only into the second, so the parts chosen reflect
        // the change alone.
        std::function<void (FrameSources&)> setUp, change;
        FrameParts parts;
    };
    const auto none = [] (FrameSources&) {};
    // Worked numbers: one more second takes the 20.2 s age from "20" to "21", status line only.
    // With the focused setup, 450 ms reaches the caret's edge while the 56.0 s age still reads
    // "56", so only the box is redrawn. 1510 ms (57.06 s, "57") crosses both. A dragged label, a
    // pointer move, a State change or a typed letter forces the whole frame.
    const Case cases[] = {
        { "nothing", none, none, nothing },
        { "the result's age", none, [] (FrameSources& s) { s.input.nowMs += 1000; }, status },
        { "the promo link", none, [] (FrameSources& s) { s.promoTitle = "Mixing course"; }, status },
        { "the caret", focused, [] (FrameSources& s) { s.input.nowMs += 450; }, box },
        { "the caret and the age at once", focused, [] (FrameSources& s) { s.input.nowMs += 1510; }, both },
        { "the age with a label dragged over the window", none,
          [] (FrameSources& s) { s.input.nowMs += 1000; s.drag.origin = Drag::kLibraryRow; s.drag.started = true; },
          whole },
        { "the age and the pointer", none, [] (FrameSources& s) { s.input.nowMs += 1000; s.input.mouse.y += 3; }, whole },
        { "a job starts (the status line, but from the State)", none, [] (FrameSources& s) { s.state.status = "A: sweep"; },
          whole },
        { "a letter typed (the caret moves with it)", focused, [] (FrameSources& s) { s.search = "z"; }, whole },
        { "the tab", none, [] (FrameSources& s) { s.state.mode = 2; }, whole },
    };
    // Each case runs again with a press on a library row that has not started a drag; it must
    // choose the same parts, since no label is drawn yet.
    for (const bool pressed : { false, true })
        for (const auto& c : cases)
        {
            auto base = measuredWindow();
            if (pressed)
                base.drag.origin = Drag::kLibraryRow; // pressed on a row, not yet carried: no label
            c.setUp (base);
            // Copied after setUp so that both keys share its state.
            auto now = base;
            c.change (now);
            EXPECT_EQ (partsToDraw (frameKey (base), frameKey (now)), c.parts) << c.what << (pressed ? ", pressed" : "");
        }
    // With no previous key there is nothing to patch, so the whole frame is drawn.
    EXPECT_EQ (partsToDraw (std::nullopt, frameKey (measuredWindow())), whole) << "nothing drawn yet";
}

} // namespace
} // namespace kelvo::ui
