// The checks tab: what it shows worked out without drawing (counts, verdicts, columns,
// block-time texts), and what it draws on the recording canvas: the table's rows and heights,
// the language of the details, partial and odd results, and nothing outside the card.
#include "ChecksPicture.h"
#include "ChecksTab.h"
#include "Palette.h"
#include "RecordingTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::RecordingCanvas;
using test::rgbOf;

constexpr double kInf = std::numeric_limits<double>::infinity();

juce::String utf8 (const char* s) { return juce::String (juce::CharPointer_UTF8 (s)); }

CheckRow row (const char* id, const char* verdict, const char* en = "detail", const char* ru = "\xd0\xb4\xd0\xb5\xd1\x82\xd0\xb0\xd0\xbb\xd1\x8c")
{
    return { id, verdict, utf8 (ru), utf8 (en), 0.0 };
}

/** How many checks the table lists: the list's own count. */
constexpr size_t kChecks = kCheckIds.size();
constexpr int kEvery = (int) kChecks; // a verdict in every row of a column

/** A result of a check document: every check of the list passed unless `rows` says otherwise. */
SharedResult madeChecks (const char* plugin, std::vector<CheckRow> rows = {}, std::vector<PerfRow> perf = {})
{
    auto r = std::make_shared<ChainResult>();
    r->plugin = plugin;
    if (rows.empty())
        for (const char* id : kCheckIds)
            rows.push_back (row (id, "pass"));
    r->checks = std::move (rows);
    r->perfRows = std::move (perf);
    r->hasChecks = ! r->checks.empty();
    return r;
}

TEST (ChecksPicture, VerdictsCountAndLook)
{
    const std::vector<CheckRow> rows { row ("finite", "pass"), row ("blocks", "warn"), row ("alloc", "fail"),
                                       row ("state", "unknown"), row ("denormals", "error"), row ("other", "pass") };
    const auto n = verdictCounts (rows);
    EXPECT_EQ (n.pass, 2); // every row counts, also one of an id the table does not show
    EXPECT_EQ (n.warn, 1);
    EXPECT_EQ (n.fail, 2); // "error" counts as a failure; "unknown" not at all

    struct Case { const char* verdict; Lang lang; const char* text; const char* face; unsigned colour; };
    const Case cases[] = {
        { "pass", kEnglish, "pass", "sans", kLabel },
        { "warn", kEnglish, "note", "sans600", kInk },
        { "fail", kEnglish, "fail", "sans600", kAccent },
        { "unknown", kEnglish, "not checked", "sans", kLabel },
        { "error", kEnglish, "<v.error>", "sans", kLabel },
        { "fail", kRussian, "\xd0\xb1\xd1\x80\xd0\xb0\xd0\xba", "sans600", kAccent },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.verdict);
        const auto look = verdictLook (c.verdict, c.lang);
        EXPECT_EQ (look.text, utf8 (c.text));
        EXPECT_STREQ (look.face, c.face);
        EXPECT_EQ (look.colour, c.colour);
    }

    const auto r = madeChecks ("KelvoFaulty", rows);
    EXPECT_EQ (checksSummary (*r, kEnglish), "KelvoFaulty: pass 2, note 1, fail 2");
}

TEST (ChecksPicture, RowsColumnsAndDetails)
{
    const auto r = madeChecks ("X", { row ("alloc", "pass", "first"), row ("alloc", "fail", "second") });
    ASSERT_NE (checkRowFor (*r, "alloc"), nullptr);
    EXPECT_EQ (checkRowFor (*r, "alloc")->detail_en, "second"); // the last of an id counts
    EXPECT_EQ (checkRowFor (*r, "state"), nullptr);

    const auto& one = r->checks[0];
    EXPECT_EQ (checkDetail (one, kEnglish), "first");
    EXPECT_EQ (checkDetail (one, kRussian), utf8 ("\xd0\xb4\xd0\xb5\xd1\x82\xd0\xb0\xd0\xbb\xd1\x8c"));
    EXPECT_EQ (checkDetail (one, (Lang) 7), "first"); // any language but Russian reads English

    const auto cols = checksColumns (1020);
    EXPECT_FLOAT_EQ (cols.colW, 315);
    EXPECT_FLOAT_EQ (cols.a, 320);
    EXPECT_FLOAT_EQ (cols.b, 663);
    EXPECT_FLOAT_EQ (cols.b + cols.colW, 1020 - 42);
}

TEST (ChecksPicture, BlockTimeRows)
{
    const auto a = madeChecks ("A", {}, { { 64, 0.878, 0.966, 35.494, 1518.6 } });
    const auto b = madeChecks ("B", {}, { { 64, 1, 1, 1, 1 }, { 512, 6.732, 6.865, 48.444, 1584.47 } });
    EXPECT_EQ (referenceBlockRow (a.get(), b.get(), 0), &a->perfRows[0]);
    EXPECT_EQ (referenceBlockRow (a.get(), b.get(), 1), &b->perfRows[1]); // A has no second row
    EXPECT_EQ (referenceBlockRow (a.get(), b.get(), 2), nullptr);
    EXPECT_EQ (referenceBlockRow (nullptr, nullptr, 0), nullptr);

    EXPECT_EQ (blockTimeTitle (b->perfRows[1], kEnglish), "Block time 512");
    EXPECT_EQ (blockTimeText (a->perfRows[0], kEnglish), utf8 ("median 0.9 \xc2\xb5s, p99 1.0, max 35.5; headroom \xc3\x97" "1519"));
    EXPECT_EQ (blockTimeText (a->perfRows[0], kRussian),
               utf8 ("\xd0\xbc\xd0\xb5\xd0\xb4\xd0\xb8\xd0\xb0\xd0\xbd\xd0\xb0 0.9 \xd0\xbc\xd0\xba\xd1\x81, p99 1.0, "
                     "\xd0\xbc\xd0\xb0\xd0\xba\xd1\x81 35.5; \xd0\xb7\xd0\xb0\xd0\xbf\xd0\xb0\xd1\x81 \xc3\x97" "1519"));

    struct Case { double headroom; const char* text; };
    const Case headrooms[] = {
        { 2.5, "2" }, { 3.5, "4" }, { 1518.5, "1518" }, { 1519.5, "1520" }, { 0.4, "0" },
        { 12345678.9, "12345679" }, // digits, not an exponent
        { kInf, "inf" },
    };
    for (const auto& c : headrooms)
    {
        const PerfRow p { 64, 1, 1, 1, c.headroom };
        EXPECT_TRUE (blockTimeText (p, kEnglish).endsWith (utf8 ("\xc3\x97") + c.text)) << c.headroom << ": " << blockTimeText (p, kEnglish);
    }
}

//==============================================================================
/** The plot area of a 1280 x 800 window. */
struct ChecksTab : test::RecordingTab
{
    ChecksTab() : RecordingTab ([] (Frame& f) { drawChecks (f); }) {}

    static constexpr float kW = 1020, kH = 800;

    /** The separators' y, top to bottom (the header's first). */
    std::vector<float> separators() const
    {
        std::vector<float> ys;
        for (const auto& s : canvas.of (Drawn::Kind::stroke))
            if (rgbOf (s.colour) == 0xDDE0E2)
                ys.push_back (s.bounds.getCentreY());
        return ys;
    }

    /** The texts of one column that stand on a check row's baseline (22 below the row's top),
        top to bottom; the details start 28 below it. */
    std::vector<Drawn> verdictTexts (float x) const
    {
        const auto seps = separators();
        std::vector<Drawn> out;
        for (size_t i = 0; i < kChecks && i < seps.size(); ++i)
        {
            const float top = i == 0 ? 90 : seps[i] - 0.5f;
            for (const auto& t : textsFrom (x))
                if (t.bounds.getY() > top + 5 && t.bounds.getY() < top + 20)
                    out.push_back (t);
        }
        return out;
    }

    int verdicts (float x) const { return (int) verdictTexts (x).size(); }

    int textsBelow (float x, float y) const
    {
        int n = 0;
        for (const auto& t : textsFrom (x))
            n += t.bounds.getY() > y ? 1 : 0;
        return n;
    }

    /** Texts starting at x (within 1.5 px), top to bottom. */
    std::vector<Drawn> textsFrom (float x) const
    {
        std::vector<Drawn> out;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            if (std::abs (t.bounds.getX() - x) < 1.5f && t.bounds.getWidth() > 0)
                out.push_back (t);
        return out;
    }
};

// Empty and partial results draw without reading past a list: what each shows of the table.
TEST_F (ChecksTab, EmptyAndPartialResults)
{
    auto noRows = std::make_shared<ChainResult>();
    noRows->perfRows = { { 64, 1, 1, 1, 1 } }; // block times without any check row: no checks
    auto flagOnly = std::make_shared<ChainResult>();
    flagOnly->hasChecks = true; // says it has checks, holds none
    struct Case
    {
        const char* what;
        SharedResult a, b;
        bool table;                  // the card and its rows, else the empty picture
        int verdictsA, verdictsB;    // verdicts in each column
        int blockLines;              // block-time lines under the rows
        int blockTextsA, blockTextsB;
    };
    const Case cases[] = {
        { "no results", nullptr, nullptr, false, 0, 0, 0, 0, 0 },
        { "results without checks", noRows, std::make_shared<ChainResult>(), false, 0, 0, 0, 0, 0 },
        { "only B has checks", nullptr, madeChecks ("B"), true, 0, kEvery, 0, 0, 0 },
        { "only B has checks, A has block times", noRows, madeChecks ("B"), true, 0, kEvery, 1, 1, 0 },
        { "a flag without rows", flagOnly, nullptr, true, 0, 0, 0, 0, 0 },
        { "some ids missing, one unknown id", madeChecks ("A", { row ("state", "pass"), row ("bogus", "fail") }), nullptr, true, 1, 0, 0, 0, 0 },
        { "three block-time rows: two shown", madeChecks ("A", {}, { { 64, 1, 1, 1, 1 }, { 512, 1, 1, 1, 1 }, { 4096, 1, 1, 1, 1 } }), nullptr, true, kEvery, 0, 2, 2, 0 },
        { "block times only in B", madeChecks ("A"), madeChecks ("B", {}, { { 64, 1, 1, 1, 1 } }), true, kEvery, kEvery, 1, 0, 1 },
        { "empty texts", madeChecks ("", { row ("finite", "", "", "") }), nullptr, true, 1, 0, 0, 0, 0 },
    };
    const auto cols = checksColumns (kW);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        frame.st.results = { c.a, c.b, nullptr };
        draw();
        EXPECT_TRUE (hits.empty());
        int cards = 0;
        for (const auto& f : canvas.of (Drawn::Kind::fill))
            cards += rgbOf (f.colour) == kPlotFill && f.bounds == juce::Rectangle<float> (16, 52, kW - 32, kH - 86) ? 1 : 0;
        EXPECT_EQ (cards, c.table ? 1 : 0);
        if (! c.table)
            continue;

        // Separators: the header's, one per check row and one per block-time line.
        const auto seps = separators();
        ASSERT_EQ (seps.size(), 1u + kChecks + (size_t) c.blockLines);
        const float tableEnd = seps[kChecks];
        // Every check's name in the first column, whatever the results hold, and the block-time titles.
        int names = 0, titles = 0;
        for (const auto& t : textsFrom (42))
            (t.bounds.getY() > tableEnd ? titles : names) += t.bounds.getY() > 90 && rgbOf (t.colour) == kInk ? 1 : 0;
        EXPECT_EQ (names, kEvery);
        EXPECT_EQ (titles, c.blockLines);
        EXPECT_EQ (verdicts (cols.a), c.verdictsA);
        EXPECT_EQ (verdicts (cols.b), c.verdictsB);
        EXPECT_EQ (textsBelow (cols.a, tableEnd), c.blockTextsA);
        EXPECT_EQ (textsBelow (cols.b, tableEnd), c.blockTextsB);
    }
}

TEST_F (ChecksTab, HeaderVerdictsAndDetails)
{
    frame.st.results[kTargetA] = madeChecks ("KelvoFaulty", { row ("finite", "pass", "output finite"), row ("alloc", "fail", "277 allocations"),
                                                              row ("determinism", "warn", "runs differ"), row ("state", "unknown", "not run") });
    frame.st.results[kTargetB] = madeChecks ("ref.reverb");
    frame.st.compare = true; // the tab still shows A and B
    draw();
    const auto cols = checksColumns (kW);

    // The header: "Check" in the label grey, each chain's name and its summary after it.
    int header = 0;
    for (const auto& t : canvas.of (Drawn::Kind::text))
        if (t.bounds.getBottom() < 90 && t.bounds.getY() > 52)
            ++header;
    EXPECT_EQ (header, 1 + 2 * 2);
    const auto headerAt = [&] (float x)
    {
        for (const auto& t : textsFrom (x))
            if (t.bounds.getBottom() < 90)
                return t;
        return Drawn();
    };
    EXPECT_EQ (rgbOf (headerAt (cols.a).colour), kAccent);
    EXPECT_EQ (rgbOf (headerAt (cols.b).colour), kInk);
    const float afterA = cols.a + widthOf ("sans600", 13, "A") + 4;
    EXPECT_EQ (rgbOf (headerAt (afterA).colour), kLabel);
    EXPECT_NEAR (headerAt (afterA).bounds.getWidth(), widthOf ("sans", 13, "KelvoFaulty: pass 1, note 1, fail 1"), 3);

    // Verdicts by row (finite, determinism, ..., alloc, state): colours of column A.
    const auto a = verdictTexts (cols.a);
    ASSERT_EQ (a.size(), 4u);
    EXPECT_EQ (rgbOf (a[0].colour), kLabel);  // finite: pass
    EXPECT_EQ (rgbOf (a[1].colour), kInk);    // determinism: note
    EXPECT_EQ (rgbOf (a[2].colour), kAccent); // alloc: fail
    EXPECT_EQ (rgbOf (a[3].colour), kLabel);  // state: not checked
    EXPECT_NEAR (a[2].bounds.getWidth(), widthOf ("sans600", 13, "fail"), 3);
    EXPECT_NEAR (a[3].bounds.getWidth(), widthOf ("sans", 13, "not checked"), 3);

    // Details in English, in the mono face at 9.5, under the verdicts.
    const auto detail = [&] (const juce::String& text)
    {
        int n = 0;
        for (const auto& t : textsFrom (cols.a))
            n += std::abs (t.bounds.getWidth() - widthOf ("mono", 9.5f, text)) < 2 && rgbOf (t.colour) == kLabel ? 1 : 0;
        return n;
    };
    EXPECT_EQ (detail ("277 allocations"), 1);
    EXPECT_EQ (detail ("runs differ"), 1);

    // In Russian: the Russian details and texts.
    frame.st.lang = kRussian;
    draw();
    EXPECT_EQ (detail (utf8 ("\xd0\xb4\xd0\xb5\xd1\x82\xd0\xb0\xd0\xbb\xd1\x8c")), 4);
    EXPECT_EQ (detail ("277 allocations"), 0);
}

TEST_F (ChecksTab, ALongDetailMakesTheWholeRowTaller)
{
    juce::String longText;
    for (int i = 0; i < 40; ++i)
        longText << "word" << i << " ";
    frame.st.results[kTargetA] = madeChecks ("A");
    frame.st.results[kTargetB] = madeChecks ("B");
    draw();
    const auto before = separators();

    auto b = std::make_shared<ChainResult> (*frame.st.results[kTargetB]);
    b->checks[2].detail_en = longText; // "blocks"
    frame.st.results[kTargetB] = b;
    draw();
    const auto after = separators();
    ASSERT_EQ (before.size(), 1 + kChecks);
    ASSERT_EQ (after.size(), 1 + kChecks);

    // Rows before it keep their place; it grows by the wrapped lines; the rows after it move
    // down by as much and keep their heights.
    EXPECT_EQ (after[1], before[1]);
    EXPECT_EQ (after[2], before[2]);
    const float grown = after[3] - before[3];
    EXPECT_GT (grown, 3 * 9.5f * 1.25f);
    for (size_t i = 4; i < after.size(); ++i)
        EXPECT_NEAR (after[i] - before[i], grown, 1) << i;
    // The row ends 9 px below the box's last line.
    float lowest = 0;
    for (const auto& t : textsFrom (checksColumns (kW).b))
        if (t.bounds.getY() < after[3])
            lowest = std::max (lowest, t.bounds.getBottom());
    EXPECT_NEAR (after[3], lowest + 9, 4);

    // One short detail: a row of a short detail is 9 px below its one line, more than 30.
    EXPECT_GT (before[2] - before[1], 30);
}

TEST_F (ChecksTab, NarrowWindowDrawsNothingOutsideTheCard)
{
    frame.width = 420; // colW 15
    frame.st.results[kTargetA] = madeChecks ("A plug-in with a long name", {}, { { 64, 1234.5, 2345.6, 3456.7, 1 } });
    frame.st.results[kTargetB] = madeChecks ("B");
    draw();
    const juce::Rectangle<float> card (16, 52, frame.width - 32, kH - 86);
    for (const auto kind : { Drawn::Kind::text, Drawn::Kind::stroke })
        for (const auto& d : canvas.of (kind))
        {
            ASSERT_TRUE (d.clipped);
            EXPECT_TRUE (card.contains (d.clip) || d.clip.isEmpty()) << d.clip.toString();
        }

    // And a window too small for a card at all.
    frame.width = 20;
    frame.height = 60;
    draw();
    SUCCEED();
}

} // namespace
} // namespace kelvo::ui
