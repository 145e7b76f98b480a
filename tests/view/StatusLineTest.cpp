// The status line's texts for the states that change them, and its promo link.
#include "Palette.h"
#include "RecordingCanvas.h"
#include "StatusLine.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

// Builds a shared result holding only what the status line reads: rate, block size, level and
// channel.
std::shared_ptr<const ChainResult> resultOf (double fs, int block, double level, const char* channel)
{
    auto r = std::make_shared<ChainResult>();
    r->fs = fs;
    r->block = block;
    r->level = level;
    r->channel = channel;
    return r;
}

// Negative levels are written with this prefix: -12 dBFS is expected as kMinus + "12 dBFS", while
// level 0 is plain "0 dBFS".
const juce::String kMinus = juce::CharPointer_UTF8 ("\xe2\x88\x92");

TEST (StatusLine, RateInKilohertz)
{
    struct Case { double fs; const char* text; };
    // Whole kilohertz drop the decimals (48000 gives "48"), and fractions keep only the digits
    // they need (22050 gives "22.05").
    for (const auto c : { Case { 44100, "44.1" }, Case { 48000, "48" }, Case { 88200, "88.2" },
                          Case { 96000, "96" }, Case { 22050, "22.05" }, Case { 192000, "192" } })
        EXPECT_EQ (rateInKilohertz (c.fs), c.text) << c.fs;
}

// Each case: what the state holds and the texts the line shows, left to right, with the
// colour of the job item.
TEST (StatusLine, ItemsForEachState)
{
    // The two slots differ only in the last field, the one this file names bypassed.
    const Slot active { "/p/a.vst3", -1, "A", false };
    const Slot bypassed { "/p/b.vst3", -1, "B", true };
    const auto r44 = resultOf (44100, 256, -18, "M");
    const auto r48 = resultOf (48000, 1024, 0, "S");

    // nowMs is the time passed to statusItems. lastColour is the rgb expected on the final item,
    // the job item.
    struct Case
    {
        const char* name;
        std::function<void (State&)> setUp;
        double nowMs;
        juce::StringArray texts;
        unsigned lastColour;
    };
    const double t0 = 1000;
    // With nothing set, the line shows the defaults: −12 dBFS, 48 kHz, block 512 and the waiting
    // text in kLabel. A running job or an error turns the last item kAccent. Ages round to whole
    // seconds past 10 s: 42600 ms reads "43 s", and 123456789500 ms reads "123456790 s".
    const Case cases[] = {
        { "nothing yet", [] (State&) {}, 0,
          { kMinus + "12 dBFS", "48 kHz, block 512", "isolation: on", "waiting for plug-ins" }, kLabel },
        { "job running", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r44; s.status = "A: sweep"; }, 0,
          { kMinus + "18 dBFS", "mid (M)", "44.1 kHz, block 256", "isolation: on", "measuring A: sweep" }, kAccent },
        { "error", [&] (State& s) { s.chains[1] = { active }; s.lastError = "B: plug-in did not open"; }, 0,
          { kMinus + "12 dBFS", "48 kHz, block 512", "isolation: on", "B: plug-in did not open" }, kAccent },
        { "all bypassed", [&] (State& s) { s.chains[0] = { bypassed }; s.chains[1] = { bypassed }; }, 0,
          { kMinus + "12 dBFS", "48 kHz, block 512", "isolation: on", "waiting for plug-ins" }, kLabel },
        { "only B measured", [&] (State& s) { s.chains[1] = { active }; s.results[1] = r48; }, 0,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on" }, kLabel },
        { "checks tab", [&] (State& s) { s.mode = 8; s.chains[0] = { active }; s.results[0] = r44; }, 0,
          { "44.1 kHz, block 256", "isolation: on" }, kLabel },
        { "performance tab", [&] (State& s) { s.mode = 7; s.chains[0] = { active }; s.results[0] = r44; }, 0,
          { kMinus + "18 dBFS", "44.1 kHz, block 256", "isolation: on" }, kLabel },
        { "young result", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 3450,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "updated 3.5 s ago" }, kLabel },
        { "result over 10 s", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 42600,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "updated 43 s ago" }, kLabel },
        { "old result, live", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 700000,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "updated 700 s ago" }, kLabel },
        { "a million seconds, live", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 1.0e9,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "updated 1000000 s ago" }, kLabel },
        { "over a million seconds, live", [&] (State& s) { s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 123456789500.0,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "updated 123456790 s ago" }, kLabel },
        { "old result, not live", [&] (State& s) { s.live = false; s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 700000,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on" }, kLabel },
        { "harmonics tab", [&] (State& s) { s.mode = 1; s.chains[0] = { active }; s.results[0] = r48; s.lastResultMs = t0; }, t0 + 3000,
          { "0 dBFS", "side (S)", "48 kHz, block 1024", "isolation: on", "< below detection limit" }, kLabel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        State st;
        st.lang = kEnglish;
        // Each case starts from a fresh State whose language is already English, so setUp changes
        // only what the case is about.
        c.setUp (st);
        const auto items = statusItems (st, c.nowMs);
        juce::StringArray texts;
        for (const auto& item : items)
            texts.add (item.text);
        // The level's word comes from the table; compare the number part of it.
        if (st.mode != 8)
        {
            // Mode 8 has no level item, as its case's texts show. A failing ASSERT here ends the
            // whole test, not just this case.
            ASSERT_TRUE (texts[0].startsWith ("level "));
            texts.set (0, texts[0].fromFirstOccurrenceOf ("level ", false, false));
        }
        EXPECT_EQ (texts, c.texts);
        // The empty check must pass before back() is read.
        ASSERT_FALSE (items.empty());
        EXPECT_EQ (items.back().rgb, c.lastColour);
    }
}

TEST (StatusLine, RussianTexts)
{
    // No language is set, yet the expected texts are Russian, so this default State reads in
    // kRussian.
    State st;
    st.status = "B: thd";
    const auto items = statusItems (st, 0);
    // Four items: level, rate, isolation and the job. With no result there is no channel item.
    ASSERT_EQ (items.size(), 4u);
    EXPECT_EQ (items[0].text, juce::String (juce::CharPointer_UTF8 ("\xd1\x83\xd1\x80\xd0\xbe\xd0\xb2\xd0\xb5\xd0\xbd\xd1\x8c ")) + kMinus + "12 dBFS");
    // The status "B: thd" is expected to fill the job text with its two parts, "B" and "thd".
    EXPECT_EQ (items[3].text, tr (kRussian, "st.run", { "B", "thd" }));
}

// Draws only the status line into a recording nanovg canvas, so the hit list and the drawn texts
// can be inspected after each draw.
struct PromoLink : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        frame.vg = canvas.vg;
        frame.hits = &hits;
        frame.st.lang = kEnglish;
    }

    // Each draw clears the hits first, so hits.size() counts only this frame. A pointer of (-1,
    // -1) lies outside the window, so nothing is hovered.
    void draw (float width, const juce::String& title, juce::Point<float> pointer = { -1, -1 })
    {
        hits.clear();
        frame.width = width;
        frame.height = 800;
        frame.mouseX = pointer.x;
        frame.mouseY = pointer.y;
        canvas.begin (width, 800);
        drawStatus (frame, { 0, title });
        canvas.end();
    }

    test::RecordingCanvas canvas;
    std::vector<Hit> hits;
    Frame frame;
};

// The link sits at the right end, as wide as its title; hovered it turns accent; it is left
// out when fewer than 121 pixels remain after the last item.
TEST_F (PromoLink, RightAlignedHoveredAndLeftOutWithoutRoom)
{
    // An empty title draws no link, so no hit is recorded.
    draw (1280, {});
    EXPECT_TRUE (hits.empty());

    const juce::String title ("Three new tape machines this week");
    draw (1280, title);
    ASSERT_EQ (hits.size(), 1u);
    const auto link = hits[0];
    EXPECT_EQ (link.act, Act::PromoLink);
    // The link's right edge sits 14 px in from the window's edge, in a 26 px band at the bottom.
    EXPECT_FLOAT_EQ (link.area.getRight(), 1280 - 14);
    EXPECT_FLOAT_EQ (link.area.getY(), 800 - 26);
    EXPECT_FLOAT_EQ (link.area.getHeight(), 26);
    // textWidth measures with the current nanovg font, so the link's face and size are set before
    // measuring.
    nvgFontFace (canvas.vg, "sans");
    nvgFontSize (canvas.vg, 13);
    EXPECT_NEAR (link.area.getWidth(), textWidth (canvas.vg, title), 0.01);
    // The link text is the last one drawn, in kSecondary when not hovered.
    EXPECT_EQ (test::rgbOf (canvas.of (test::Drawn::Kind::text).back().colour), kSecondary);

    draw (1280, title, link.area.getCentre());
    EXPECT_EQ (test::rgbOf (canvas.of (test::Drawn::Kind::text).back().colour), kAccent);

    // The room left after the items, 10 from the last: 121 shows the link, 120 does not.
    nvgFontFace (canvas.vg, "sans");
    nvgFontSize (canvas.vg, 11);
    // Rebuilds the items' layout: it starts at x 14, each item adds its width plus 20, and items
    // are drawn in sans 11. The link then needs a 10 px gap, its width and the 14 px margin.
    float x = 14;
    for (const auto& item : statusItems (frame.st, 0))
        x += textWidth (canvas.vg, item.text) + 20;
    draw (x + 10 + 121 + 14, title);
    ASSERT_EQ (hits.size(), 1u);
    // With exactly 121 px left the title is cut to fit, so the link's width is the room itself.
    EXPECT_NEAR (hits[0].area.getWidth(), 121, 1e-3);
    draw (x + 10 + 120 + 14, title);
    EXPECT_TRUE (hits.empty());

    // A very long title is cut to the room left, never over the items.
    const juce::String longTitle = title + title + title + title + title + title + title + title + title;
    draw (1280, longTitle);
    ASSERT_EQ (hits.size(), 1u);
    const auto items = canvas.of (test::Drawn::Kind::text);
    ASSERT_GE (items.size(), 2u);
    // The second-last text is the last status item, because the link is drawn after it. A 2 px
    // slack allows for glyph padding.
    const float itemsEnd = items[items.size() - 2].bounds.getRight();
    EXPECT_GE (hits[0].area.getX(), itemsEnd + 10 - 2);
}

} // namespace
} // namespace kelvo::ui
