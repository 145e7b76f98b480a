#include "TextTable.h"

#include <gtest/gtest.h>

#include <set>

using kelvo::ui::tr;

namespace
{
    juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

    /** The placeholders "{0}", "{1}", ... that occur in `text`. */
    std::set<int> placeholders (const juce::String& text)
    {
        std::set<int> found;
        for (int i = 0; i < 10; ++i)
            if (text.contains ("{" + juce::String (i) + "}"))
                found.insert (i);
        return found;
    }
}

TEST (TextTable, EveryRowHasBothTextsWithTheSamePlaceholders)
{
    const auto& table = kelvo::ui::table();
    // 156 rows, 7 that say what a measurement could not determine (one new family, "silent"),
    // the cap of a ratio, two that say why a slot was refused, and ten of a family of their
    // own ("mod") for a plug-in module tried in a process of its own; less eight that nothing
    // asked for (one of them the only row of its family, "play"); and one for attack and
    // release that could not be read, apart from a step that had no effect.
    EXPECT_EQ (table.size(), 169u);

    std::set<juce::String> families;
    for (const auto& [key, texts] : table)
    {
        families.insert (key.upToFirstOccurrenceOf (".", false, false));
        for (const char* raw : { texts.first, texts.second })
        {
            ASSERT_NE (raw, nullptr) << key;
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (raw, 1 << 16)) << key;
            const auto text = utf8 (raw);
            EXPECT_TRUE (text.isNotEmpty()) << key;
            EXPECT_EQ (text, text.trim()) << key;
        }
        // A placeholder one language fills and the other drops would lose a number.
        EXPECT_EQ (placeholders (utf8 (texts.first)), placeholders (utf8 (texts.second))) << key;
        const auto used = placeholders (utf8 (texts.first));
        EXPECT_TRUE (used.empty() || *used.rbegin() == (int) used.size() - 1) << key << ": placeholders not numbered from 0";
    }
    EXPECT_EQ (families.size(), 35u);
}

TEST (TextTable, TextsInBothLanguages)
{
    struct Case { kelvo::ui::Lang lang; const char* key; const char* text; };
    const Case cases[] = {
        { 0, "top.measure", "Измерить" },
        { 1, "top.measure", "Measure" },
        { 0, "m.ir", "IR" },
        { 0, "c.perfV", "медиана {0} мкс, p99 {1}, макс {2}; запас ×{3}" },
        { 0, "empty", "Выберите плагины в цепях A и B и нажмите «Измерить»" },
        { 1, "dyn.none", "no compression in −60…+6 dBFS" },
        { 1, "ham.y", "|Gn|, dB, full scale = 1" },
        { 0, "ham.read", "{0}, порядки 1–{1}" },
        { 1, "diff.read", "A−B aligned by measured latency: A {0}, B {1} smp" },
        { 0, "chk.crosstalk", "Протечка L → R" },
        { 1, "dyn.read", "compression ≥ 1 dB from {0} dBFS, top slope 1:{1}" },
        { 1, "c.perfV", "median {0} µs, p99 {1}, max {2}; headroom ×{3}" },
        { 1, "empty.live", "measuring…" },
        { 1, "nodata", "no data: press Measure" },
        // What could not be determined, in words.
        { 0, "lat.none", "не определена" },
        { 1, "silent.out", "no output" },
        { 0, "silent.diff", "разность ниже порога обнаружения" },
        { 1, "dyn.read.noslope", "compression ≥ 1 dB from {0} dBFS, top slope undetermined" },
        { 0, "dyn.tread.floor", "атака и релиз ≤ {0} мс (63 %)" },
        { 1, "dyn.tread.a", "attack {0} ms, release undetermined (63 %)" },
        { 0, "dyn.tread.r", "атака не определена, релиз {0} мс (63 %)" },
        { 0, "dyn.read.cap", "сжатие ≥ 1 дБ с {0} dBFS, наклон вверху ≥ 1:100" },
        { 1, "dyn.read.cap", "compression ≥ 1 dB from {0} dBFS, top slope ≥ 1:100" },
        // Any language but Russian is English.
        { 2, "top.measure", "Measure" },
        { -1, "v.warn", "note" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tr (c.lang, c.key), utf8 (c.text)) << c.lang << " " << c.key;
}

TEST (TextTable, PlaceholdersAreFilledInTurn)
{
    struct Case { kelvo::ui::Lang lang; const char* key; juce::StringArray args; const char* text; };
    const Case cases[] = {
        { 1, "st.rate", { "48", "512" }, "48 kHz, block 512" },
        { 0, "st.rate", { "48", "512" }, "48 кГц, блок 512" },
        { 1, "st.rate", { "48" }, "48 kHz, block {1}" },       // a placeholder without an argument stays
        { 1, "st.rate", {}, "{0} kHz, block {1}" },
        { 1, "lib.count", { "12" }, "12" },                     // the English text is the bare placeholder
        { 0, "lib.count", { "12" }, "12 шт." },
        { 1, "lat.rep", { "64", "extra" }, "(reports 64)" },    // an argument without a placeholder is ignored
        { 1, "st.run", { "{1}", "lost" }, "measuring lost: lost" }, // an argument's own "{1}" is filled next
        { 1, "imd.side", { "a", "b", "c", "d" }, "a b c×d" },
        { 0, "c.sum", { "5", "1", "1" }, "годен 5, замечание 1, брак 1" },
        { 1, "top.measure", { "x" }, "Measure" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tr (c.lang, c.key, c.args), utf8 (c.text)) << c.key;
}

TEST (TextTable, AnUnknownKeyShowsItselfInAngleBrackets)
{
    for (kelvo::ui::Lang lang : { 0, 1 })
    {
        EXPECT_EQ (tr (lang, "no.such.key"), "<no.such.key>");
        EXPECT_EQ (tr (lang, "M.IR"), "<M.IR>");                   // keys are case-sensitive
        EXPECT_EQ (tr (lang, "x.{0}", { "filled" }), "<x.{0}>");   // nothing is filled
        EXPECT_EQ (tr (lang, ""), "<>");
    }
}
