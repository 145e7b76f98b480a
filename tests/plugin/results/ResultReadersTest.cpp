// The readers on hand-made documents: broken and hostile text, missing keys, gaps, empty
// lists and the rules each group follows.

#include "DocumentGuard.h"
#include "CheckReader.h"
#include "MeasureReader.h"
#include "PeakMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using kelvo::ui::ChainResult;
using kelvo::ui::parseChecks;
using kelvo::ui::parseMeasure;

namespace
{
    /** A record that earlier results filled, to show what a document leaves alone. */
    ChainResult earlier()
    {
        ChainResult r;
        r.plugin = "earlier";
        r.measured_at = "2020-01-01T00:00:00.000Z";
        r.level = -3.0;
        r.magnitude = { { 100.0, 1000.0 }, { 0.0, -1.0 } };
        r.phaseResponse = { { 100.0, 1000.0 }, { 0.0, -5.0 } };
        r.hasSweep = true;
        r.hammer_range_db = 30.0;
        r.tones.resize (4);
        r.imd.valid = true;
        r.dyn.in = { -60.0 };
        r.dyn.valid = true;
        r.scope[0][0].in = { 0.1 };
        r.scope[1][2].in = { 0.5, 0.25 };
        r.scope[1][2].period = 9;
        r.hasScope = true;
        r.ir.valid = true;
        r.perfCurve.valid = true;
        r.sweep2d = { 1, 1, 20.0, 24000.0, 1.0, { 100.0 }, { -3.0f }, true };
        r.checks = { { "finite", "pass", "ок", "ok", 0.0 } };
        r.hasChecks = true;
        return r;
    }

    /** The fields that say what a record holds, to tell whether a reader changed it. */
    std::string summary (const ChainResult& r)
    {
        return (r.plugin + "|" + r.measured_at + "|" + r.channel + "|" + juce::String (r.fs) + "|"
                + juce::String (r.level) + "|" + juce::String (r.block)).toStdString()
            + "|sweep " + std::to_string (r.magnitude.x.size()) + std::to_string (r.hasSweep)
            + "|tones " + std::to_string (r.tones.size())
            + "|groups " + std::to_string (r.imd.valid) + std::to_string (r.dyn.valid) + std::to_string (r.hasScope)
            + std::to_string (r.ir.valid) + std::to_string (r.sweep2d.valid) + std::to_string (r.perfCurve.valid)
            + "|scope " + std::to_string (r.scope[1][2].in.size())
            + "|diff " + std::to_string (r.diff)
            + "|checks " + std::to_string (r.checks.size()) + std::to_string (r.hasChecks);
    }

    /** A small measure document with every group, to cut and to nest into. */
    const char* const kSmallDocument = R"({
  "plugin": "ref.gain", "slots": 1, "channel": "M", "file": "ref#0",
  "fs": 44100.0, "block": 256, "level": -18.0, "measured_at": "2026-01-02T03:04:05.006+01:00",
  "tones": [ { "freq": 1000.0, "thd_f_db": -90.0, "products": [ { "n": 3, "f": 3000.0, "db": -92.0, "alias": false } ] } ],
  "imd": { "f1": 60.0, "f2": 7000.0, "db": -80.0, "sides": [ { "n": -1, "f": 6940.0, "db": -85.0 } ] },
  "imd_curve": { "levels": [ -40.0, -38.0 ], "db": [ -90.0, -88.0 ], "limit_db": [ -100.0, -100.0 ], "detected": [ true, true ] },
  "static": { "in": [ -60.0, 0.0 ], "out": [ -66.0, -6.0 ], "compresses": false, "ratio": 1.0 },
  "timing": { "t": [ 0.0, 0.1 ], "gr_db": [ 0.0, 0.0 ], "t_up": 1.0, "t_down": 2.0, "attack_ms": null },
  "thd_curve": { "freqs": [ 100.0 ], "thd_db": [ -90.0 ], "thd_detected": [ true ] },
  "sweep": { "freqs": [ 20.0, 20000.0 ], "mag_db": [ -6.0, -6.0 ], "phase_deg": [ 0.0, 0.0 ], "latency_measured": 0.0 },
  "hammer": { "freqs": [ 20.0 ], "hammer_db": [ [ -6.0 ], [ -999.0 ] ], "hammer_range_db": 40.0 },
  "scope": { "freqs": [ { "freq": 100.0, "sine": { "in": [ 0.0 ], "out": [ 0.0 ], "period": 480 } } ], "latency": 0 },
  "ir": { "length": 4.0, "broad": { "rt60": -1.0, "t": [ 0.0 ] }, "bands": [ { "band": 125.0 } ] },
  "sweep2d": { "cols": 2, "rows": 1, "db": [ -3, -200 ] },
  "perf_curve": { "blocks": [ 64.0 ], "p50_pct": [ 0.1 ] }
})";

    juce::String nested (int depth, const char* open, const char* inner, const char* close)
    {
        return juce::String::repeatedString (open, depth) + inner + juce::String::repeatedString (close, depth);
    }
}

TEST (ResultReaders, TextThatIsNotADocumentObjectChangesNothing)
{
    const auto truncated = juce::String (kSmallDocument).dropLastCharacters (40);
    const char* const texts[] = {
        "", "   \r\n", "[]", "[ { \"checks\": [ { \"id\": \"finite\" } ] } ]", "42", "\"text\"", "null", "true",
        "{", "{ \"plugin\": ", "{ \"plugin\": \"x\" ", "{ plugin: 1 }", "{ \"a\": nul }",
        "\xEF\xBB\xBF garbage", "NaN",
    };

    const auto expectRefused = [] (const juce::String& text, const std::string& what)
    {
        auto measured = earlier();
        EXPECT_FALSE (parseMeasure (text, measured)) << what;
        EXPECT_EQ (summary (measured), summary (earlier())) << what;

        auto checked = earlier();
        EXPECT_FALSE (parseChecks (text, checked)) << what;
        EXPECT_EQ (summary (checked), summary (earlier())) << what;
    };

    for (const char* text : texts)
        expectRefused (juce::String::fromUTF8 (text), text);
    expectRefused (truncated, "a truncated document");

    // Every prefix of a document is broken somewhere, and each is refused.
    const juce::String whole (kSmallDocument);
    for (int length = 0; length < whole.length(); length += 3)
        expectRefused (whole.substring (0, length), "the first " + std::to_string (length) + " characters");
}

TEST (ResultReaders, RandomBytesAreRefusedWithoutCrashing)
{
    // Bytes loaded the way a result file's text is loaded; a fixed seed keeps the run repeatable.
    juce::Random random (15);
    for (int trial = 0; trial < 300; ++trial)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (4000));
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        if (trial % 2 == 1 && bytes.getSize() > 0)
            static_cast<char*> (bytes.getData())[0] = trial % 4 == 1 ? '{' : '['; // get past the first byte
        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

        ChainResult r;
        EXPECT_FALSE (parseMeasure (text, r)) << trial;
        EXPECT_FALSE (parseChecks (text, r)) << trial;
    }
}

TEST (ResultReaders, DeepNestingIsRefusedBeforeTheParserRecurses)
{
    // 100 000 levels would overflow the stack of a recursive parser and take the host down.
    constexpr int kDeep = 100000;
    const juce::String texts[] = {
        nested (kDeep, "[", "", "]"),
        nested (kDeep, "{\"a\":", "1", "}"),
        "{ \"plugin\": \"x\", \"sweep\": { \"freqs\": " + nested (kDeep, "[", "1", "]") + " } }",
        "{ \"checks\": [ { \"id\": " + nested (kDeep, "[", "", "]") + " } ] }",
        nested (kDeep, "[", "", ""),           // unclosed
        "{ \"a\": '\"', \"b\": " + nested (kDeep, "[", "", "]") + " }", // a double quote inside single quotes opens nothing
    };
    for (const auto& text : texts)
    {
        auto r = earlier();
        EXPECT_FALSE (parseMeasure (text, r));
        EXPECT_FALSE (parseChecks (text, r));
        EXPECT_EQ (summary (r), summary (earlier()));
    }
}

TEST (DocumentGuard, NestingCountsOnlyBracketsOutsideStrings)
{
    using kelvo::ui::kMaxDocumentNesting;
    using kelvo::ui::withinDocumentBounds;

    struct Case { juce::String text; bool within; const char* why; };
    const Case cases[] = {
        { nested (kMaxDocumentNesting, "[", "", "]"), true, "as deep as allowed" },
        { nested (kMaxDocumentNesting + 1, "[", "", "]"), false, "one level deeper" },
        { nested (kMaxDocumentNesting / 2, "{\"a\":[", "", "]}"), true, "objects and arrays alternating" },
        { "{" + nested (kMaxDocumentNesting, "{\"a\":", "1", "}") + "}", false, "objects count too" },
        { "{ \"plugin\": \"" + juce::String::repeatedString ("[{", 1000) + "\" }", true, "brackets in a name" },
        { "{ \"plugin\": \"a\\\"" + juce::String::repeatedString ("[", 100) + "\" }", true, "an escaped quote does not end the string" },
        { "{ \"plugin\": \"a\\\\\", \"x\": " + nested (kMaxDocumentNesting, "[", "", "]") + " }", false, "an escaped backslash does" },
        { "[ '" + juce::String::repeatedString ("[", 100) + "' ]", true, "single-quoted strings, as the parser reads them" },
        { "{ \"plugin\": \"" + juce::String::fromUTF8 ("Эквалайзер [x]") + "\" }", true, "non-ASCII text" },
        { "]]]]", true, "unbalanced closers are the parser's to refuse" },
        { juce::String(), true, "empty" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withinDocumentBounds (c.text), c.within) << c.why;

    // The tool's documents are far inside: every group of one, and nested strings.
    ChainResult r;
    EXPECT_TRUE (parseMeasure (kSmallDocument, r));
    EXPECT_TRUE (parseMeasure (cases[4].text, r));
    EXPECT_EQ (r.plugin, juce::String::repeatedString ("[{", 1000));
}

TEST (DocumentGuard, ADocumentBeyondTheSizeBoundIsRefused)
{
    using kelvo::ui::kMaxDocumentBytes;

    // {"plugin":"aaa...a"} exactly at the bound, then one byte over it.
    const juce::String head ("{\"plugin\":\""), tail ("\"}");
    const auto fill = (int) kMaxDocumentBytes - head.length() - tail.length();
    const auto atBound = head + juce::String::repeatedString ("a", fill) + tail;
    ASSERT_EQ (atBound.getNumBytesAsUTF8(), kMaxDocumentBytes);

    ChainResult r;
    EXPECT_TRUE (parseMeasure (atBound, r));
    EXPECT_EQ (r.plugin.length(), fill);

    auto over = earlier();
    EXPECT_FALSE (parseMeasure (head + "a" + atBound.substring (head.length()), over));
    EXPECT_EQ (summary (over), summary (earlier()));

    // Bytes, not characters: two-byte letters reach the bound at half the length.
    const auto wide = head + juce::String::repeatedString (juce::String::fromUTF8 ("я"), fill / 2 + 1) + tail;
    EXPECT_FALSE (parseMeasure (wide, over));
}

namespace
{
    /** `count` copies of `element` separated by commas, between `head` and `tail`. */
    juce::String listOf (const char* head, const char* element, size_t count, const char* tail)
    {
        std::string text (head);
        text.reserve (text.size() + count * (std::strlen (element) + 1) + std::strlen (tail));
        for (size_t i = 0; i < count; ++i)
        {
            if (i > 0)
                text += ',';
            text += element;
        }
        text += tail;
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }
}

TEST (DocumentGuard, ValuesAreCountedAsArraysAndObjectsOpenedAndTheCommasBetweenValues)
{
    using kelvo::ui::kMaxDocumentElements;
    using kelvo::ui::withinDocumentBounds;

    // {"tones":[{},{},...]}: the document, the list, and per object one opening and one comma
    // but the first.
    const auto emptyTones = [] (size_t n) { return listOf ("{\"tones\":[", "{}", n, "]}"); };
    const size_t fillingTheBound = (kMaxDocumentElements - 2 + 1) / 2;

    struct Case { juce::String text; bool within; const char* why; };
    const Case cases[] = {
        { emptyTones (fillingTheBound), true, "objects up to the bound" },
        { emptyTones (fillingTheBound + 1), false, "one object more" },
        { listOf ("[", "1", kMaxDocumentElements, "]"), true, "numbers up to the bound" },
        { listOf ("[", "1", kMaxDocumentElements + 2, "]"), false, "two numbers more" },
        { "{\"plugin\":\"" + juce::String::repeatedString (",", (int) kMaxDocumentElements + 1) + "\"}", true,
          "commas in a string" },
        { "[\"a\\\"" + juce::String::repeatedString (",", (int) kMaxDocumentElements + 1) + "\"]", true,
          "commas after an escaped quote, still in the string" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (withinDocumentBounds (c.text), c.within) << c.why;

    // Within the bound, the reader takes every element.
    ChainResult r;
    ASSERT_TRUE (parseMeasure (cases[0].text, r));
    EXPECT_EQ (r.tones.size(), fillingTheBound);
}

TEST (DocumentGuard, ElevenMillionEmptyObjectsInTheByteBoundAreRefusedBeforeTheyAreParsed)
{
    // 32 MiB of "{}," parsed would take gigabytes (and many seconds); refused, it costs a
    // scan of the text up to the bound, and no memory to speak of beside the text.
    const auto text = listOf ("{\"tones\":[", "{}", 11'000'000, "]}");
    const auto checks = listOf ("{\"checks\":[", "{}", 11'000'000, "]}");
    ASSERT_LE (text.getNumBytesAsUTF8(), kelvo::ui::kMaxDocumentBytes);

    auto r = earlier();
    kelvo::test::resetPeakMemory();
    const juce::int64 before = kelvo::test::peakMemory();
    EXPECT_FALSE (parseMeasure (text, r));
    EXPECT_FALSE (parseChecks (checks, r));
    EXPECT_LT (kelvo::test::peakMemory() - before, juce::int64 (64) << 20) << "the document was parsed";
    EXPECT_EQ (summary (r), summary (earlier()));
}

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    ::testing::AssertionResult sameValues (const std::vector<double>& got, std::initializer_list<double> want)
    {
        if (got.size() != want.size())
            return ::testing::AssertionFailure() << got.size() << " values, " << want.size() << " expected";
        size_t i = 0;
        for (double w : want)
        {
            const double g = got[i++];
            if (std::isnan (w) ? ! std::isnan (g) : g != w)
                return ::testing::AssertionFailure() << "at " << i - 1 << ": " << g << ", " << w << " expected";
        }
        return ::testing::AssertionSuccess();
    }

    struct MeasureCase
    {
        const char* what;
        const char* json;
        bool fromEarlier;   // read into a copy of earlier(), else into a fresh record
        std::function<void (const ChainResult&)> expect;
    };
}

TEST (MeasureReader, GroupsTheirGapsAndDefaults)
{
    const MeasureCase cases[] = {
        { "an empty object: the head's own defaults", "{}", false, [] (const ChainResult& r)
          {
              EXPECT_EQ (r.level, -12.0);
              EXPECT_EQ (r.channel, "L");
              EXPECT_EQ (r.fs, 0.0);
              EXPECT_EQ (r.block, 0);
              EXPECT_EQ (r.plugin, "");
              EXPECT_FALSE (r.hasSweep);
              EXPECT_FALSE (r.imd.valid);
              EXPECT_FALSE (r.hasScope);
              EXPECT_EQ (r.dyn.t_up, 1.0);
              EXPECT_EQ (r.ir.broad.rt60, -1.0);
              EXPECT_EQ (r.sweep2d.f1, 24000.0);
          } },
        { "every group of a small document", kSmallDocument, false, [] (const ChainResult& r)
          {
              EXPECT_EQ (r.plugin, "ref.gain");
              EXPECT_EQ (r.channel, "M");
              EXPECT_EQ (r.fs, 44100.0);
              EXPECT_EQ (r.block, 256);
              EXPECT_EQ (r.level, -18.0);
              EXPECT_EQ (r.measured_at, "2026-01-02T03:04:05.006+01:00");
              EXPECT_TRUE (r.hasSweep);
              ASSERT_EQ (r.tones.size(), 1u);
              EXPECT_EQ (r.tones[0].method_floor_db, -300.0); // missing key
              ASSERT_EQ (r.tones[0].products.size(), 1u);
              EXPECT_EQ (r.tones[0].products[0].n, 3);
              EXPECT_TRUE (r.imd.valid);
              ASSERT_EQ (r.imd.sides.size(), 1u);
              EXPECT_EQ (r.imd.sides[0].n, -1);
              EXPECT_EQ (r.imd.levelCurve.detected, (std::vector<bool> { true, true }));
              EXPECT_TRUE (r.dyn.valid);
              EXPECT_TRUE (std::isnan (r.dyn.attack_ms));  // null: no response, a gap
              EXPECT_EQ (r.dyn.release_ms, 0.0);           // missing
              EXPECT_TRUE (sameValues (r.thd_db, { -90.0 }));
              EXPECT_TRUE (sameValues (r.hammer_db.at (1), { kNaN }));
              EXPECT_TRUE (r.hammer_limit_db.empty());
              EXPECT_TRUE (r.hasScope);
              EXPECT_EQ (r.scope[0][0].period, 480);
              EXPECT_TRUE (r.scope[0][1].in.empty());     // member missing
              EXPECT_TRUE (r.ir.valid);
              EXPECT_EQ (r.ir.broad.rt60, -1.0);
              ASSERT_EQ (r.ir.bands.size(), 1u);
              EXPECT_EQ (r.ir.bands[0].band, 125.0);
              EXPECT_TRUE (r.sweep2d.valid);
              EXPECT_EQ (r.sweep2d.f0, 0.0);              // present group, missing key
              EXPECT_TRUE (r.perfCurve.valid);
              EXPECT_TRUE (r.perfCurve.max_pct.empty());
          } },
        { "only tones, into a copy that holds a sweep", R"({ "tones": [ { "freq": 100.0 }, { "freq": 1000.0 } ] })", true,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.hasSweep);
              EXPECT_TRUE (sameValues (r.magnitude.y, { 0.0, -1.0 }));
              ASSERT_EQ (r.tones.size(), 2u);
              EXPECT_EQ (r.tones[1].freq, 1000.0);
              EXPECT_TRUE (r.imd.valid);                   // untouched groups stay
              EXPECT_EQ (r.checks.size(), 1u);
              EXPECT_EQ (r.plugin, "");                    // the head is always read
              EXPECT_EQ (r.level, -12.0);
          } },
        { "a sweep with empty lists", R"({ "sweep": { "freqs": [], "mag_db": [], "phase_deg": [] } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_FALSE (r.hasSweep);
              EXPECT_TRUE (r.phaseResponse.y.empty());
          } },
        { "a non-finite latency written as null", R"({ "sweep": { "freqs": [ 1.0 ], "mag_db": [ 0.0 ], "latency_measured": null, "latency_reported": 3 } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (std::isnan (r.latency_measured));
              EXPECT_EQ (r.latency_reported, 3);
              EXPECT_TRUE (r.phaseResponse.y.empty());     // missing list, while x is there
              EXPECT_EQ (r.phaseResponse.x.size(), 1u);
          } },
        { "nulls as gaps wherever a number is read", R"({
              "tones": [ { "freq": 1000.0, "thd_f_db": null, "spec_f": [ 1.0, 2.0 ], "spec_db": [ null, -3.0 ] } ],
              "imd": { "db": null, "limit_db": -120.0 },
              "ir": { "length": null, "broad": { "rt60": null }, "bands": [ { "rt60": null } ] } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (std::isnan (r.tones.at (0).thd_f_db));
              EXPECT_EQ (r.tones.at (0).aliasing_db, 0.0);
              EXPECT_TRUE (sameValues (r.tones.at (0).spec.y, { kNaN, -3.0 }));
              EXPECT_TRUE (std::isnan (r.imd.db));
              EXPECT_EQ (r.imd.limit_db, -120.0);
              EXPECT_TRUE (std::isnan (r.ir.length));
              EXPECT_TRUE (std::isnan (r.ir.broad.rt60));
              EXPECT_TRUE (std::isnan (r.ir.bands.at (0).rt60));
          } },
        { "THD points below the detection limit", R"({ "thd_curve": {
              "freqs": [ 100.0, 200.0 ], "thd_db": [ -80.0, -90.0 ], "aliasing_db": [ -70.0, -75.0 ],
              "thd_limit_db": [ -999.0, -120.0 ], "aliasing_limit_db": [ -900.5, -900.0 ],
              "thd_detected": [ true, false ], "aliasing_detected": [ true ] } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (sameValues (r.thd_db, { -80.0, kNaN }));
              EXPECT_TRUE (sameValues (r.aliasing_db, { -70.0, kNaN }));
              EXPECT_TRUE (sameValues (r.thd_limit_db, { kNaN, -120.0 }));
              // The plots' floor: below -900 a gap, -900 itself a level.
              EXPECT_TRUE (sameValues (r.aliasing_limit_db, { kNaN, -900.0 }));
          } },
        { "THD without detection flags, and lists of other lengths", R"({ "thd_curve": {
              "freqs": [ 100.0, 200.0, 300.0 ], "thd_db": [ -80.0 ], "aliasing_db": [ -70.0, -71.0, -72.0, -73.0 ] } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (sameValues (r.thd_db, { kNaN }));
              EXPECT_TRUE (sameValues (r.aliasing_db, { kNaN, kNaN, kNaN, -73.0 }));
          } },
        { "Hammerstein runs of -999 and limits below -250", R"({ "hammer": { "freqs": [ 1.0, 2.0, 3.0 ],
              "hammer_db": [ [ -999.0, -3.0, -998.0 ], [ -999.0, -999.0, -999.0 ], [] ],
              "hammer_limit_db": [ [ -260.0, -120.0, -250.0 ] ] } })", true,
          [] (const ChainResult& r)
          {
              ASSERT_EQ (r.hammer_db.size(), 3u);
              EXPECT_TRUE (sameValues (r.hammer_db[0], { kNaN, -3.0, kNaN }));
              EXPECT_TRUE (sameValues (r.hammer_db[1], { kNaN, kNaN, kNaN }));
              EXPECT_TRUE (r.hammer_db[2].empty());
              ASSERT_EQ (r.hammer_limit_db.size(), 1u);
              EXPECT_TRUE (sameValues (r.hammer_limit_db[0], { kNaN, -120.0, kNaN }));
              EXPECT_EQ (r.hammer_range_db, 30.0);         // not in the document: kept
          } },
        { "a 2-D sweep of 4 x 2 with eight cells", R"({ "sweep2d": { "cols": 4, "rows": 2, "f0": 20.0, "f1": 24000.0,
              "db": [ -12.7, -1, -2, -3, -4, -5, -6, 0 ] } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.sweep2d.valid);
              EXPECT_EQ (r.sweep2d.db.at (0), -12.0f);     // a fraction is cut toward zero
          } },
        { "a 2-D sweep with seven cells", R"({ "sweep2d": { "cols": 4, "rows": 2, "db": [ 0, 0, 0, 0, 0, 0, 0 ] } })", true,
          [] (const ChainResult& r) { EXPECT_FALSE (r.sweep2d.valid); } },
        { "a 2-D sweep whose cells overflow 32 bits to none", R"({ "sweep2d": { "cols": 65536, "rows": 65536, "db": [] } })", true,
          [] (const ChainResult& r) { EXPECT_FALSE (r.sweep2d.valid); } },
        { "a 2-D sweep whose cells overflow 32 bits to two", R"({ "sweep2d": { "cols": 3, "rows": 1431655766, "db": [ 0, 0 ] } })", true,
          [] (const ChainResult& r) { EXPECT_FALSE (r.sweep2d.valid); } },
        { "a 2-D sweep with no rows", R"({ "sweep2d": { "cols": 4, "rows": 0, "db": [] } })", true,
          [] (const ChainResult& r) { EXPECT_FALSE (r.sweep2d.valid); } },
        { "a 2-D sweep of negative size", R"({ "sweep2d": { "cols": -4, "rows": -2, "db": [ 0, 0, 0, 0, 0, 0, 0, 0 ] } })", true,
          [] (const ChainResult& r) { EXPECT_FALSE (r.sweep2d.valid); } },
        { "a scope of one test frequency keeps the other", R"({ "scope": { "latency": 12, "freqs": [
              { "sine": { "in": [ 1.0 ], "out": [ 2.0 ], "period": 480 } } ] } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_EQ (r.scopeLatency, 12);
              EXPECT_TRUE (sameValues (r.scope[0][0].out, { 2.0 }));
              EXPECT_TRUE (r.scope[0][2].in.empty());      // missing waveform: emptied
              EXPECT_TRUE (sameValues (r.scope[1][2].in, { 0.5, 0.25 }));
              EXPECT_EQ (r.scope[1][2].period, 9);
          } },
        { "a scope without frequencies", R"({ "scope": { "freqs": {} } })", true, [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.hasScope);
              EXPECT_TRUE (sameValues (r.scope[0][0].in, { 0.1 }));
          } },
        { "IMD without its level curve", R"({ "imd": { "f1": 60.0 } })", false, [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.imd.valid);
              EXPECT_TRUE (r.imd.levelCurve.levels.empty());
              EXPECT_TRUE (r.imd.levelCurve.detected.empty());
          } },
        { "a level curve without IMD is not read", R"({ "imd_curve": { "levels": [ -40.0 ] } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_FALSE (r.imd.valid);
              EXPECT_TRUE (r.imd.levelCurve.levels.empty());
          } },
        { "a static curve without timing", R"({ "static": { "in": [ -60.0 ], "out": [ -60.0 ], "compresses": true, "ratio": 4.0 } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.dyn.valid);
              EXPECT_TRUE (r.dyn.compresses);
              EXPECT_EQ (r.dyn.ratio, 4.0);
              EXPECT_EQ (r.dyn.t_up, 0.0);
              EXPECT_EQ (r.dyn.t_down, 0.0);
          } },
        { "an empty static curve", R"({ "static": { "in": [] }, "timing": { "t_up": 1.5 } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_FALSE (r.dyn.valid);
              EXPECT_EQ (r.dyn.t_up, 1.5);
          } },
        { "timing without a static curve is not read", R"({ "timing": { "t_up": 5.0 } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.dyn.valid);
              EXPECT_EQ (r.dyn.t_up, 1.0);
          } },
        { "an impulse response without its decays", R"({ "ir": { "length": 4.0, "bands": 7 } })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.ir.valid);
              EXPECT_EQ (r.ir.broad.rt60, 0.0);            // an absent object reads as zeros
              EXPECT_TRUE (r.ir.bands.empty());
          } },
        { "keys of the wrong type", R"({ "fs": "96000", "block": 1.9, "tones": 5, "sweep": { "freqs": "abc", "mag_db": {} },
              "perf_curve": [], "diff": "yes", "channel": 7 })", true,
          [] (const ChainResult& r)
          {
              EXPECT_EQ (r.fs, 96000.0);
              EXPECT_EQ (r.block, 1);
              EXPECT_TRUE (r.tones.empty());
              EXPECT_FALSE (r.hasSweep);
              EXPECT_TRUE (r.perfCurve.valid);
              EXPECT_TRUE (r.perfCurve.blocks.empty());
              EXPECT_EQ (r.channel, "7");
          } },
        { "a difference, then a copy read from a plain document", R"({ "diff": true, "lat_a": 3, "lat_b": 64 })", false,
          [] (const ChainResult& r)
          {
              EXPECT_TRUE (r.diff);
              EXPECT_EQ (r.lat_b, 64);
              auto next = r;
              ASSERT_TRUE (parseMeasure ("{}", next));
              EXPECT_FALSE (next.diff);
              EXPECT_EQ (next.lat_a, 0);
              EXPECT_EQ (next.lat_b, 0);
          } },
        // What the tool could not determine is null (a gap), or -999 in a list; documents of
        // earlier tools wrote numbers there, read as the same gaps where they meant none.
        { "undetermined values of a null difference", R"({ "diff": true, "lat_a": 0, "lat_b": null,
              "sweep": { "freqs": [ 20.0, 20000.0 ], "mag_db": [ -600.0, -600.0 ], "latency_measured": null, "latency_reported": 0 },
              "static": { "in": [ -60.0, -58.0 ], "out": [ -999.0, -999.0 ], "compresses": false, "knee_db": 0.0,
                          "ratio": null, "makeup_db": null },
              "timing": { "t": [ 0.0005, 0.00075 ], "gr_db": [ -999.0, -999.0 ], "attack_ms": null, "release_ms": null,
                          "attack1090_ms": null, "release1090_ms": null, "resolution_ms": 1.25 },
              "scope": { "latency": null, "freqs": [] },
              "ir": { "broad": { "band": 0.0, "rt60": null, "rt_from": 0, "t": [ 0.0 ], "edc_db": [ -300.0 ] } } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_EQ (r.lat_a, 0);
              EXPECT_EQ (r.lat_b, std::nullopt);
              EXPECT_TRUE (std::isnan (r.latency_measured));
              EXPECT_TRUE (sameValues (r.dyn.out, { kNaN, kNaN }));
              EXPECT_TRUE (std::isnan (r.dyn.ratio));
              EXPECT_TRUE (std::isnan (r.dyn.makeup_db));
              EXPECT_TRUE (sameValues (r.dyn.gr_db, { kNaN, kNaN }));
              EXPECT_TRUE (std::isnan (r.dyn.attack_ms));
              EXPECT_TRUE (std::isnan (r.dyn.release1090_ms));
              EXPECT_EQ (r.dyn.resolution_ms, 1.25);
              EXPECT_EQ (r.scopeLatency, std::nullopt);
              EXPECT_TRUE (std::isnan (r.ir.broad.rt60));
          } },
        { "an earlier document: numbers where there was nothing to determine", R"({ "diff": true, "lat_a": 0, "lat_b": 0,
              "static": { "in": [ -60.0 ], "out": [ -600.0 ], "compresses": true, "knee_db": 2.0, "ratio": 0.0,
                          "makeup_db": -540.0 },
              "timing": { "attack_ms": -1.0, "release_ms": 1.25 }, "scope": { "latency": -9981 } })", true,
          [] (const ChainResult& r)
          {
              EXPECT_EQ (r.lat_b, 0);
              EXPECT_TRUE (sameValues (r.dyn.out, { -600.0 }));
              EXPECT_TRUE (std::isnan (r.dyn.ratio));      // 0 was never a ratio: none
              EXPECT_EQ (r.dyn.makeup_db, -540.0);
              EXPECT_TRUE (std::isnan (r.dyn.attack_ms));  // negative: not found, a gap as null is
              EXPECT_TRUE (std::isnan (r.dyn.resolution_ms)); // not written: times shown as they are
              EXPECT_EQ (r.scopeLatency, -9981);
          } },
        { "every group of a difference below the detection floor", R"({ "diff": true, "lat_a": 480, "lat_b": 0,
              "tones": [ { "freq": 1000.0, "gain_db": -600.0, "thd_f_db": null, "aliasing_db": null, "thd_limit_db": null,
                           "aliasing_limit_db": null, "thd_detected": false, "spec_f": [ 20.0 ], "spec_db": [ -300.0 ] },
                         { "freq": 5000.0, "gain_db": -16.4, "thd_f_db": -90.0, "thd_limit_db": -170.0,
                           "aliasing_limit_db": -150.0, "thd_detected": true } ],
              "imd": { "db": null, "limit_db": null, "detected": false, "zoom_f": [ 7000.0 ], "zoom_db": [ -300.0 ] },
              "imd_curve": { "levels": [ -12.0, 6.0 ], "db": [ -999.0, -43.2 ], "limit_db": [ -999.0, -86.4 ],
                             "detected": [ false, true ] },
              "thd_curve": { "freqs": [ 20.0, 1000.0 ], "thd_db": [ -999.0, -80.0 ], "aliasing_db": [ -999.0, -999.0 ],
                             "thd_limit_db": [ -999.0, -150.0 ], "aliasing_limit_db": [ -999.0, -140.0 ],
                             "thd_detected": [ false, true ], "aliasing_detected": [ false, false ] },
              "hammer": { "freqs": [ 20.0, 30.0 ], "hammer_db": [ [ -999.0, -999.0 ], [ -999.0, -999.0 ] ],
                          "hammer_limit_db": [ [ -999.0, -999.0 ], [ -999.0, -999.0 ] ] },
              "sweep2d": { "cols": 2, "rows": 2, "db": [ -200, -200, -200, -200 ] } })", false,
          [] (const ChainResult& r)
          {
              ASSERT_EQ (r.tones.size(), 2u);
              EXPECT_TRUE (r.tones[0].belowFloor);
              EXPECT_TRUE (std::isnan (r.tones[0].thd_f_db));
              EXPECT_TRUE (std::isnan (r.tones[0].aliasing_limit_db));
              EXPECT_FALSE (r.tones[1].belowFloor);
              EXPECT_EQ (r.tones[1].gain_db, -16.4);
              EXPECT_TRUE (r.imd.belowFloor);
              EXPECT_EQ (r.imd.levelCurve.belowFloor, (std::vector<bool> { true, false }));
              EXPECT_TRUE (sameValues (r.imd.levelCurve.db, { kNaN, -43.2 }));
              EXPECT_TRUE (sameValues (r.imd.levelCurve.limit_db, { kNaN, -86.4 }));
              EXPECT_EQ (r.thdBelowFloor, (std::vector<bool> { true, false }));
              EXPECT_TRUE (r.hammerBelowFloor);
              EXPECT_TRUE (r.sweep2d.valid);
              EXPECT_TRUE (r.sweep2d.belowFloor);
          } },
        // Documents written before the floor was the tool's: a near null's rounding as figures
        // (the tone 371 dB down) reads as no tone, and a silent grid (0 dB everywhere, as
        // the tool wrote one) shows nothing; an exact null's -600 dB IMD stays what it was.
        { "an earlier document of a near null", R"({ "diff": true,
              "tones": [ { "freq": 1000.0, "gain_db": -371.7, "thd_f_db": 10.4, "thd_limit_db": -175.2,
                           "aliasing_limit_db": -155.9, "thd_detected": true }, { "freq": 100.0 } ],
              "imd": { "db": -600.0, "limit_db": -166.9, "detected": false },
              "hammer": { "freqs": [ 20.0 ], "hammer_db": [ [ -427.0 ] ] },
              "sweep2d": { "cols": 2, "rows": 1, "db": [ 0, 0 ] } })", false,
          [] (const ChainResult& r)
          {
              ASSERT_EQ (r.tones.size(), 2u);
              EXPECT_TRUE (r.tones[0].belowFloor);
              EXPECT_EQ (r.tones[0].thd_f_db, 10.4);
              EXPECT_FALSE (r.tones[1].belowFloor); // no level at all: nothing said of it
              EXPECT_FALSE (r.imd.belowFloor);
              EXPECT_EQ (r.imd.db, -600.0);
              EXPECT_FALSE (r.hammerBelowFloor);
              EXPECT_TRUE (r.sweep2d.belowFloor);
          } },
        { "a check document read as a measure: only the head", R"({ "plugin": "ref.gain", "fs": 48000.0,
              "checks": [ { "id": "state" } ], "perf": [] })", true,
          [] (const ChainResult& r)
          {
              EXPECT_EQ (r.plugin, "ref.gain");
              EXPECT_EQ (r.checks.size(), 1u);             // check rows are not this reader's
              EXPECT_TRUE (r.hasSweep);
              EXPECT_EQ (r.checks[0].id, "finite");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto r = c.fromEarlier ? earlier() : ChainResult();
        ASSERT_TRUE (parseMeasure (juce::String::fromUTF8 (c.json), r));
        c.expect (r);
    }
}

namespace
{
    /** Everything a record says about the detection floor, as one text to compare. */
    std::string belowFloorOf (const ChainResult& r)
    {
        const auto list = [] (const std::vector<bool>& flags)
        {
            std::string text = "[";
            for (bool b : flags)
                text += b ? '1' : '0';
            return text + "]";
        };
        std::string text = "tones ";
        for (const auto& tone : r.tones)
            text += tone.belowFloor ? '1' : '0';
        return text + " imd " + std::to_string (r.imd.belowFloor) + list (r.imd.levelCurve.belowFloor)
             + " thd " + list (r.thdBelowFloor) + " sweep " + list (r.magnitudeBelowFloor)
             + " static " + list (r.dyn.outBelowFloor) + " timing " + list (r.dyn.grBelowFloor)
             + " hammer " + std::to_string (r.hammerBelowFloor) + " ir " + std::to_string (r.ir.belowFloor)
             + " 2d " + std::to_string (r.sweep2d.belowFloor);
    }

    /** A difference partly below the detection floor, as the tool writes it without saying
        so: silence and nulls where a reading lay below. `format` and the flags (one %s per
        group, in document order) are filled in by the cases. */
    const char* const kPartlyBelow = R"({ %s"diff": true,
  "tones": [ { "freq": 1000.0, "gain_db": -600.0, "thd_f_db": null, "thd_limit_db": null, "aliasing_limit_db": null %s },
             { "freq": 5000.0, "gain_db": -16.4, "thd_f_db": -90.0, "thd_limit_db": -170.0, "aliasing_limit_db": -150.0,
               "thd_detected": true %s } ],
  "imd": { "db": null, "limit_db": null, "detected": false %s },
  "imd_curve": { "levels": [ -12.0, 6.0 ], "db": [ -999.0, -43.2 ], "limit_db": [ -999.0, -86.4 ],
                 "detected": [ false, true ] %s },
  "static": { "in": [ -60.0, -58.0, -56.0 ], "out": [ -999.0, -999.0, -56.0 ], "ratio": 0.0 %s },
  "timing": { "t": [ 0.5, 1.5, 2.5 ], "gr_db": [ -999.0, 0.5, -999.0 ], "attack_ms": -1.0 %s },
  "thd_curve": { "freqs": [ 20.0, 1000.0 ], "thd_db": [ -999.0, -80.0 ], "aliasing_db": [ -999.0, -999.0 ],
                 "thd_limit_db": [ -999.0, -150.0 ], "aliasing_limit_db": [ -999.0, -140.0 ],
                 "thd_detected": [ false, true ], "aliasing_detected": [ false, false ] %s },
  "sweep": { "freqs": [ 20.0, 1000.0, 20000.0 ], "mag_db": [ -999.0, -6.0, -6.0 ], "phase_deg": [ -999.0, 0.0, 0.0 ],
             "latency_measured": 3.0 %s },
  "hammer": { "freqs": [ 20.0, 30.0 ], "hammer_db": [ [ -999.0, -999.0 ], [ -999.0, -999.0 ] ],
              "hammer_limit_db": [ [ -999.0, -260.0 ], [ -999.0, -999.0 ] ] %s },
  "ir": { "broad": { "rt60": null, "t": [ 0.0, 0.01 ], "edc_db": [ -300.0, -300.0 ] } %s },
  "sweep2d": { "cols": 2, "rows": 2, "db": [ -200, -200, -200, -200 ] %s } })";

    /** kPartlyBelow with a format key (empty for none) and, for each of its groups, what
        follows its values (empty for nothing). */
    juce::String partlyBelow (const char* format, const std::vector<const char*>& flags)
    {
        std::vector<const char*> all (11, "");
        for (size_t i = 0; i < flags.size() && i < all.size(); ++i)
            all[i] = flags[i];
        char text[4096];
        std::snprintf (text, sizeof (text), kPartlyBelow, format, all[0], all[1], all[2], all[3], all[4], all[5],
                       all[6], all[7], all[8], all[9], all[10]);
        return juce::String::fromUTF8 (text);
    }

    /** The flags the tool writes for kPartlyBelow's readings, group by group. */
    const std::vector<const char*> kSaidFlags {
        R"(, "below_floor": true)", R"(, "below_floor": false)", R"(, "below_floor": true)",
        R"(, "below_floor": [ true, false ])", R"(, "below_floor": [ true, true, false ])",
        R"(, "below_floor": [ true, false, true ])", R"(, "below_floor": [ true, false ])",
        R"(, "below_floor": [ true, false, false ])", R"(, "below_floor": true)", R"(, "below_floor": true)",
        R"(, "below_floor": true)",
    };
}

// A document says which of its readings lay below the detection floor; one written before the
// format number does not, and the reader infers it as it always has. The same readings come
// out either way, and a numbered document is read by what it says alone.
TEST (MeasureReader, BelowTheFloorAsTheDocumentSaysOrAsAnUnnumberedOneShows)
{
    const std::string expected = "tones 10 imd 1[10] thd [10] sweep [100] static [110] timing [101] hammer 1 ir 1 2d 1";

    ChainResult unnumbered;
    ASSERT_TRUE (parseMeasure (partlyBelow ("", {}), unnumbered));
    EXPECT_EQ (belowFloorOf (unnumbered), expected);

    ChainResult formatOne; // the number an unnumbered document stands for
    ASSERT_TRUE (parseMeasure (partlyBelow (R"("format": 1, )", {}), formatOne));
    EXPECT_EQ (belowFloorOf (formatOne), expected);

    ChainResult said;
    ASSERT_TRUE (parseMeasure (partlyBelow (R"("format": 2, )", kSaidFlags), said));
    EXPECT_EQ (belowFloorOf (said), expected);

    // The values read alike, but for the rules only an unnumbered document needs: its ratio
    // of 0, time of -1 and Hammerstein limit of -260 dB stood for none.
    EXPECT_TRUE (std::isnan (unnumbered.dyn.ratio));
    EXPECT_TRUE (std::isnan (unnumbered.dyn.attack_ms));
    EXPECT_TRUE (sameValues (unnumbered.hammer_limit_db.at (0), { kNaN, kNaN }));
    EXPECT_EQ (said.dyn.ratio, 0.0);
    EXPECT_EQ (said.dyn.attack_ms, -1.0);
    EXPECT_TRUE (sameValues (said.hammer_limit_db.at (0), { kNaN, -260.0 }));
    for (const auto* r : { &unnumbered, &said })
    {
        EXPECT_TRUE (sameValues (r->dyn.out, { kNaN, kNaN, -56.0 }));
        EXPECT_TRUE (sameValues (r->thd_db, { kNaN, -80.0 }));
        EXPECT_TRUE (std::isnan (r->tones.at (0).thd_f_db));
    }

    // Numbered: what the document says, whatever its values look like. Nothing said is
    // nothing below the floor, and flags beyond a list's points are not read.
    ChainResult silent;
    ASSERT_TRUE (parseMeasure (partlyBelow (R"("format": 2, )", {}), silent));
    EXPECT_EQ (belowFloorOf (silent), "tones 00 imd 0[] thd [00] sweep [] static [] timing [] hammer 0 ir 0 2d 0");

    ChainResult contrary;
    ASSERT_TRUE (parseMeasure (partlyBelow (R"("format": 3, )", {
        R"(, "below_floor": false)", R"(, "below_floor": true)", "", R"(, "below_floor": [ false, true ])", "", "",
        R"(, "below_floor": [ false, true, true ])" }), contrary));
    EXPECT_EQ (belowFloorOf (contrary), "tones 01 imd 0[01] thd [01] sweep [] static [] timing [] hammer 0 ir 0 2d 0");

    // A format that is no number reads as an unnumbered document.
    for (const char* broken : { R"("format": null, )", R"("format": "two", )", R"("format": -2, )" })
    {
        ChainResult r;
        ASSERT_TRUE (parseMeasure (partlyBelow (broken, kSaidFlags), r));
        EXPECT_EQ (belowFloorOf (r), expected) << broken;
        EXPECT_TRUE (std::isnan (r.dyn.ratio)) << broken;
    }
}

// The two thresholds an unnumbered document is read by, at their edges: a decay is silence
// where it starts below the IR plot's floor (-100 dB; a decay of anything starts at 0 dB, the
// tool's decay of silence at -300 dB), and a Hammerstein limit is none at or below halfway
// between the limit that holds nothing back (-300 dB) and the reference floor (-200 dB). A
// numbered document is read by its flag and its values as they stand.
TEST (MeasureReader, TheThresholdsOfAnUnnumberedDocumentAtTheirEdges)
{
    struct Case { const char* what; const char* format; const char* start; bool silentDecay; const char* limit; double limitRead; };
    const Case cases[] = {
        // what                        format             decay starts  silent  limit      read as
        { "a decay of something",      "",                "0.0",        false,  "-120.0",  -120.0 },
        { "just above the edges",      "",                "-99.9",      false,  "-249.9",  -249.9 },
        { "on the edges",              "",                "-100.0",     false,  "-250.0",  kNaN },
        { "just below the edges",      "",                "-100.1",     true,   "-250.1",  kNaN },
        { "silence, nothing held back", "",               "-300.0",     true,   "-300.0",  kNaN },
        { "a start that is null",      "",                "null",       true,   "null",    kNaN },
        { "numbered, silence",         R"("format": 2, )", "-300.0",    false,  "-300.0",  -300.0 },
        { "numbered, on the edges",    R"("format": 2, )", "-100.1",    false,  "-250.0",  -250.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto text = juce::String (std::string ("{ ") + c.format + R"("ir": { "broad": { "t": [ 0.0, 0.01 ], "edc_db": [ )"
                                        + c.start + R"(, -300.0 ] } }, "hammer": { "freqs": [ 1000.0 ], "hammer_db": [ [ -999.0 ] ], )"
                                        + R"("hammer_limit_db": [ [ )" + c.limit + " ] ] } }");
        ChainResult r;
        ASSERT_TRUE (parseMeasure (text, r));
        EXPECT_EQ (r.ir.belowFloor, c.silentDecay);
        ASSERT_EQ (r.hammer_limit_db.size(), 1u);
        EXPECT_TRUE (sameValues (r.hammer_limit_db[0], { c.limitRead }));
    }

    // A decay with no point at all says nothing either way.
    ChainResult empty;
    ASSERT_TRUE (parseMeasure (R"({ "ir": { "broad": { "t": [], "edc_db": [] } } })", empty));
    EXPECT_FALSE (empty.ir.belowFloor);
}

// Two times missing are no reaction to the step only where the document says so; a document
// written before it could say reads them as no reaction, as it always did.
TEST (MeasureReader, NoReactionAsTheDocumentSaysOrAsAnEarlierOneShows)
{
    struct Case { const char* what; const char* timing; const char* format; bool noResponse; };
    const Case cases[] = {
        { "said: no reaction", R"("attack_ms": null, "release_ms": null, "no_response": true)", R"("format": 2, )", true },
        { "said: times that could not be read", R"("attack_ms": null, "release_ms": null, "no_response": false)",
          R"("format": 2, )", false },
        { "not said, both times missing", R"("attack_ms": null, "release_ms": null)", R"("format": 2, )", true },
        { "not said, a release found", R"("attack_ms": null, "release_ms": 95.5)", R"("format": 2, )", false },
        { "unnumbered, both times -1", R"("attack_ms": -1.0, "release_ms": -1.0)", "", true },
        { "unnumbered, the attack found", R"("attack_ms": 13.0, "release_ms": -1.0)", "", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChainResult r;
        const auto text = juce::String (std::string ("{ ") + c.format + R"("static": { "in": [ -60.0 ], "out": [ -60.0 ] },)"
                                        + R"( "timing": { "t": [ 0.5 ], "gr_db": [ 0.0 ], )" + c.timing + " } }");
        ASSERT_TRUE (parseMeasure (text, r));
        EXPECT_EQ (r.dyn.noResponse, c.noResponse);
    }

    // Without a timing group at all there is nothing to say.
    ChainResult none;
    ASSERT_TRUE (parseMeasure (R"({ "format": 2, "static": { "in": [ -60.0 ], "out": [ -60.0 ] } })", none));
    EXPECT_FALSE (none.dyn.noResponse);
}

TEST (CheckReader, RowsDefaultsAndDocumentsOfAnotherKind)
{
    const char* const twoRows = R"({ "plugin": "KelvoFaulty", "measured_at": "t1",
        "checks": [ { "id": "finite", "verdict": "pass", "value": 0.0, "detail_ru": "выход конечен", "detail_en": "finite" },
                    { "id": "state", "verdict": "fail", "value": null } ],
        "perf": [ { "block": 64, "median_us": 0.5, "p99_us": 0.75, "max_us": 3.0, "budget_us": 1333.0, "headroom": 2666.0 } ] })";

    // A fresh record: rows, name and time taken; the measurement defaults stay.
    ChainResult fresh;
    ASSERT_TRUE (parseChecks (juce::String::fromUTF8 (twoRows), fresh));
    ASSERT_EQ (fresh.checks.size(), 2u);
    EXPECT_EQ (fresh.checks[0].detail_ru, juce::String::fromUTF8 ("выход конечен"));
    EXPECT_EQ (fresh.checks[1].verdict, "fail");
    EXPECT_TRUE (std::isnan (fresh.checks[1].value)); // null: not finite
    EXPECT_EQ (fresh.checks[1].detail_en, "");        // missing
    ASSERT_EQ (fresh.perfRows.size(), 1u);
    EXPECT_EQ (fresh.perfRows[0].block, 64);
    EXPECT_EQ (fresh.perfRows[0].headroom, 2666.0);
    EXPECT_EQ (fresh.plugin, "KelvoFaulty");
    EXPECT_EQ (fresh.measured_at, "t1");
    EXPECT_TRUE (fresh.hasChecks);
    EXPECT_EQ (fresh.level, -6.0);
    EXPECT_EQ (fresh.fs, 48000.0);
    EXPECT_EQ (fresh.block, 512);

    // Into a measured record: rows replaced, the measurement's name, time and groups kept.
    auto merged = earlier();
    ASSERT_TRUE (parseChecks (juce::String::fromUTF8 (twoRows), merged));
    EXPECT_EQ (merged.checks.size(), 2u);
    EXPECT_EQ (merged.plugin, "earlier");
    EXPECT_EQ (merged.measured_at, "2020-01-01T00:00:00.000Z");
    EXPECT_TRUE (merged.hasSweep);
    EXPECT_EQ (merged.level, -3.0);

    // No check rows: false, with the rows already emptied (the session discards the record).
    for (const char* other : { "{ \"checks\": [] }", "{}", "{ \"checks\": {} }", kSmallDocument })
    {
        auto r = earlier();
        EXPECT_FALSE (parseChecks (other, r)) << other;
        EXPECT_TRUE (r.checks.empty());
        EXPECT_FALSE (r.hasChecks);
        EXPECT_TRUE (r.hasSweep);
    }
}
