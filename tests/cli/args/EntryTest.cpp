/*
 * Exercises how a command line becomes a request. `readCommandLine` splits the elements into the
 * command word, the positional plug-in element, value options, flags, repeats and unknown
 * elements. `readMeasureRequest` then reads the numbers strictly and leaves its message in
 * `gLastError`, so each case clears it first. `unknownGroups` vets the pieces of `--only=`. The
 * entry tests run the real executable through `runCli` and compare its status, standard output and
 * standard error against `usageText()`.
 */
#include "MeasureRequest.h"
#include "Options.h"
#include "RunProcess.h"
#include "ToolProtocol.h"
#include "Usage.h"

#include <gtest/gtest.h>

using kelvo::cli::readCommandLine;
namespace option = kelvo::tool::option;

TEST (Options, ValueOptionsTakeTheFirstMatchAndEverythingAfterItsFirstEquals)
{
    // One line mixes first matches, later repeats, an empty value, names that only start like an
    // option and multi-valued options, so every rule is checked against the same element order.
    const auto line = readCommandLine ({ "measure", "--slot=ref#3", "--fs=44100", "--fs=96000", "--set=Gain=0.5",
                                         "--out=", "--fsx=1", "--level==3", "--FS=1", "--index=1", "--index=2", "--fast",
                                         "--out=x", "--fast", "--set=Gain=0.5" });
    EXPECT_EQ (line.word, "measure");
    // The second element is kept verbatim as `plugin` even when it looks like an option; for
    // measure it is then also read as one.
    EXPECT_EQ (line.plugin, "--slot=ref#3");  // the positional argument as given ...
    EXPECT_EQ (line.values (option::kSlot), juce::StringArray { "ref#3" });  // ... and an option as well
    EXPECT_EQ (line.value (option::kFs), juce::String ("44100"));
    EXPECT_EQ (line.values (option::kSet), (juce::StringArray { "Gain=0.5", "Gain=0.5" }));
    // `value` gives an optional: `--out=` yields an engaged empty string, while an absent option
    // such as `--block` yields `std::nullopt`.
    EXPECT_EQ (line.value (option::kOut), juce::String());      // present but empty: not absent
    EXPECT_EQ (line.value (option::kBlock), std::nullopt);
    // Only the first '=' ends the name, so `--level==3` gives the value "=3" rather than failing
    // or giving "3".
    EXPECT_EQ (line.value (option::kLevel), juce::String ("=3"));
    EXPECT_EQ (line.value (option::kIndex), juce::String ("1"));
    // Every later value option or flag, for the requests to refuse; the lists are no repeats.
    EXPECT_EQ (line.repeated(), (juce::StringArray { "--fs=96000", "--index=2", "--out=x", "--fast" }));
    // `--slot`, `--slot-b` and `--set` take many values, so repeating them, even with identical
    // values, is never reported; `--diff` and `--fast` appear once here.
    EXPECT_TRUE (readCommandLine ({ "measure", "ref#0", "--slot=ref#1", "--slot=ref#1", "--slot-b=a", "--slot-b=a",
                                    "--set=A=1", "--set=A=1", "--diff", "--fast" }).repeated().isEmpty());
    EXPECT_EQ (readCommandLine ({ "measure", "x", "--FS=1" }).value (option::kFs), std::nullopt);  // case-sensitive
    // The name must carry two dashes and be followed directly by '='. `--fs` without '=', `-fs=1`
    // and the nameless `--=1` give no value.
    EXPECT_EQ (readCommandLine ({ "measure", "x", "--fs", "-fs=1", "--=1" }).value (option::kFs), std::nullopt);
    EXPECT_EQ (readCommandLine ({}).word, "");
    EXPECT_EQ (readCommandLine ({ "measure" }).plugin, "");
}

TEST (Options, RepeatedOptionsKeepEveryValueInOrder)
{
    const auto line = readCommandLine ({ "measure", "ref#0", "--slot-b=ref#1", "--slot=ref#2", "--set=A=1",
                                         "--slot-b=x::y=1", "--set=B=0", "--slot=", "--slot-bx=1" });
    // An empty `--slot=` still adds an empty entry, so the list keeps its count and order.
    EXPECT_EQ (line.values (option::kSlot), (juce::StringArray { "ref#2", "" }));
    // `--slot-bx=1` matches neither `--slot` nor `--slot-b`, because the name has to end exactly
    // at '='.
    EXPECT_EQ (line.values (option::kSlotB), (juce::StringArray { "ref#1", "x::y=1" }));
    EXPECT_EQ (line.values (option::kSet), (juce::StringArray { "A=1", "B=0" }));
}

TEST (Options, BareFlagsMatchWholeElementsOnly)
{
    EXPECT_TRUE (readCommandLine ({ "measure", "x", "--fast" }).flag (option::kFast));
    // `--diff` standing in the positional place is both the `plugin` text and a set flag.
    EXPECT_TRUE (readCommandLine ({ "measure", "--diff" }).flag (option::kDiff));  // the positional place counts too
    EXPECT_FALSE (readCommandLine ({ "measure", "x", "--faster" }).flag (option::kFast));
    EXPECT_FALSE (readCommandLine ({ "measure", "x", "--diff=1" }).flag (option::kDiff));
    EXPECT_FALSE (readCommandLine ({ "measure", "x", "--Diff" }).flag (option::kDiff));
    EXPECT_FALSE (readCommandLine ({ "measure", "x", "--fast" }).flag (option::kDiff));
}

TEST (Options, ElementsNoCommandTakesAreKeptAsUnknownInOrder)
{
    // Misspelt names, flags with a value or longer words, options without their "=", a second
    // positional argument; case counts. Empty elements say nothing.
    const auto line = readCommandLine ({ "measure", "ref#0", "--otu=x.json", "--onyl=tones", "--faster", "--diff=1",
                                         "--fs", "--=1", "-x", "ref#1", "", "--FS=1", "--slot-bx=1", "--fs=44100" });
    // Each rejected element is listed once, in command-line order. The empty element is dropped,
    // and the second positional `ref#1` counts as unknown.
    EXPECT_EQ (line.unknown(), juce::StringArray ({ "--otu=x.json", "--onyl=tones", "--faster", "--diff=1", "--fs", "--=1",
                                                  "-x", "ref#1", "--FS=1", "--slot-bx=1" }));
    EXPECT_EQ (line.value (option::kFs), juce::String ("44100"));

    // The positional place holds the chain's first slot, or an option like any other.
    EXPECT_TRUE (readCommandLine ({ "measure", "ref#0" }).unknown().isEmpty());
    // An empty or single-dash positional element is taken as a slot, never as an unknown option.
    EXPECT_TRUE (readCommandLine ({ "measure", "" }).unknown().isEmpty());
    EXPECT_TRUE (readCommandLine ({ "measure", "-dash-named.vst3" }).unknown().isEmpty());
    // A positional element that starts with "--" is read as an option, so a misspelt name there is
    // reported.
    EXPECT_EQ (readCommandLine ({ "measure", "--otu=x" }).unknown(), juce::StringArray ("--otu=x"));

    // The probe's second element is its bundle, whatever it looks like.
    const auto probe = readCommandLine ({ "probe", "--out=x", "--fs=96000" });
    EXPECT_EQ (probe.plugin, "--out=x");
    EXPECT_TRUE (probe.unknown().isEmpty());
    EXPECT_EQ (probe.value (option::kFs), juce::String ("96000"));
    EXPECT_EQ (probe.value (option::kOut), std::nullopt);
    // Every option measure accepts, each given once, leaves nothing unknown.
    EXPECT_TRUE (readCommandLine ({ "measure", "--diff", "--fast", "--slot=a", "--slot-b=b", "--set=N=1", "--fs=1",
                                    "--block=1", "--level=1", "--index=1", "--channel=L", "--only=", "--ir-tail=1",
                                    "--out=" }).unknown().isEmpty());
}

TEST (Entry, BadCommandLinesPrintUsageOnStandardError)
{
    const std::string usage = kelvo::cli::usageText();
    // Each case lacks a valid command word or its required argument. `Measure` and `Serve` fail
    // because the word is case-sensitive.
    const std::vector<std::vector<std::string>> cases {
        {}, { "foo" }, { "Measure", "ref#0" }, { "measure" }, { "check" }, { "selftest" }, { "Serve" },
    };
    for (const auto& args : cases)
    {
        const auto r = kelvo::test::runCli (args);
        // A bad line ends with status 1, and standard error holds exactly the usage text with
        // nothing before or after it.
        EXPECT_EQ (r.status, 1) << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ (r.err, usage) << (args.empty() ? "(none)" : args[0]);
        EXPECT_EQ (r.out, "");
    }
}

TEST (Entry, UsageNamesEveryCommandAndOption)
{
    const std::string usage = kelvo::cli::usageText();
    for (const char* word : { "measure <plugin>", "check <plugin>", "selftest <KelvoRef>", "library", "serve", "probe <bundle>",
                              "--fs=", "--block=", "--level=", "--index=", "--slot=", "--slot-b=", "--diff", "--set=Имя=0.5",
                              "--channel=", "--only=", "--fast", "--ir-tail=", "--out=" })
        EXPECT_NE (usage.find (word), std::string::npos) << word;

    // Check's line names only what check takes.
    const auto at = usage.find ("check <plugin>");
    ASSERT_NE (at, std::string::npos);
    // The check line runs from "check <plugin>" to the next line feed. If none follows, `find`
    // gives npos, and `substr` clamps the over-long count to the text's end.
    const std::string checkLine = usage.substr (at, usage.find ('\n', at) - at);
    for (const char* measureOnly : { "--block=", "--level=", "--channel=", "--only=", "--fast", "--ir-tail=", "--diff", "--slot-b=" })
        EXPECT_EQ (checkLine.find (measureOnly), std::string::npos) << measureOnly;
}

TEST (Options, NumbersOutsideWhatAMeasurementCanMeanAreRefused)
{
    // Read strictly: the whole value is a decimal number (sign, fraction and exponent
    // allowed; an integer's digits alone for the block size), and then within range.
    struct Case { const char* option; bool ok; double value; };
    // A missing option gives 48000. Accepted rates run from 8000 to 768000 inclusive, so 7999.9
    // and 768001 fail, and 1e-300 fails despite being positive.
    const Case rates[] = {
        { nullptr, true, 48000 }, { "--fs=44100", true, 44100 }, { "--fs=96000.5", true, 96000.5 },
        { "--fs=8000", true, 8000 }, { "--fs=768000", true, 768000 }, { "--fs=8e3", true, 8000 },
        { "--fs=+4.41E+4", true, 44100 }, { "--fs=48000.", true, 48000 },
        { "--fs=", false, 0 }, { "--fs=0", false, 0 }, { "--fs=-48000", false, 0 }, { "--fs=abc", false, 0 },
        { "--fs=48k", false, 0 }, { "--fs=48000abc", false, 0 }, { "--fs= 48000", false, 0 }, { "--fs=48000 ", false, 0 },
        { "--fs=7999.9", false, 0 }, { "--fs=1e-300", false, 0 }, { "--fs=nan", false, 0 }, { "--fs=inf", false, 0 },
        { "--fs=768001", false, 0 }, { "--fs=1e12", false, 0 }, { "--fs=0xBB80", false, 0 }, { "--fs=48,000", false, 0 },
    };
    for (const auto& c : rates)
    {
        juce::StringArray args { "measure", "ref#0" };
        if (c.option != nullptr) args.add (c.option);
        kelvo::cli::MeasureRequest request;
        // Clearing `gLastError` before each case means the prefix check sees only this case's
        // message and never a leftover one.
        kelvo::cli::gLastError.clear();
        EXPECT_EQ (kelvo::cli::readMeasureRequest (readCommandLine (args), request), c.ok) << (c.option ? c.option : "(none)");
        // The comparison is exact: `--fs=96000.5` must keep its fraction and `+4.41E+4` must come
        // out as exactly 44100.
        if (c.ok) EXPECT_EQ (request.fs, c.value);
        else EXPECT_TRUE (kelvo::cli::gLastError.startsWith (kelvo::cli::utf8 ("неверная частота дискретизации"))) << kelvo::cli::gLastError;
    }

    // The block size allows only unsigned decimal digits: `+256` and `512.0` fail, while the
    // leading zero in `0512` still reads as 512. The range is 1 to 65536. The 23-digit value must
    // be refused, not wrapped into range.
    const Case blocks[] = {
        { nullptr, true, 512 }, { "--block=1", true, 1 }, { "--block=4096", true, 4096 }, { "--block=+256", false, 0 },
        { "--block=65536", true, 65536 }, { "--block=0512", true, 512 },
        { "--block=", false, 0 }, { "--block=0", false, 0 }, { "--block=0.5", false, 0 }, { "--block=-5", false, 0 },
        { "--block=x", false, 0 }, { "--block=nan", false, 0 },
        { "--block=65537", false, 0 }, { "--block=99999999999", false, 0 }, { "--block=99999999999999999999999", false, 0 },
        { "--block=1e9", false, 0 },   // a billion, not a block of 1
        { "--block=1.5", false, 0 }, { "--block=512.5", false, 0 }, { "--block=512.0", false, 0 }, { "--block=1e3", false, 0 },
        { "--block=0x200", false, 0 }, { "--block=512b", false, 0 },
    };
    for (const auto& c : blocks)
    {
        juce::StringArray args { "measure", "ref#0" };
        if (c.option != nullptr) args.add (c.option);
        kelvo::cli::MeasureRequest request;
        kelvo::cli::gLastError.clear();
        EXPECT_EQ (kelvo::cli::readMeasureRequest (readCommandLine (args), request), c.ok) << (c.option ? c.option : "(none)");
        if (c.ok) EXPECT_EQ (request.block, (int) c.value);
        else EXPECT_TRUE (kelvo::cli::gLastError.startsWith (kelvo::cli::utf8 ("неверный размер блока"))) << kelvo::cli::gLastError;
    }

    // Levels default to -12 and lie between -200 and 40 inclusive. A leading '+' or a bare
    // fraction such as `-.5` is accepted, but a unit suffix or a decimal comma is not.
    const Case levels[] = {
        { nullptr, true, -12 }, { "--level=0", true, 0 }, { "--level=-200", true, -200 }, { "--level=40", true, 40 },
        { "--level=-6.5", true, -6.5 }, { "--level=-12.0", true, -12 }, { "--level=+6", true, 6 }, { "--level=-.5", true, -0.5 },
        { "--level=-6e0", true, -6 },
        { "--level=-6.5dB", false, 0 }, { "--level=", false, 0 }, { "--level=loud", false, 0 }, { "--level=12abc", false, 0 },
        { "--level=\xe2\x88\x92" "6", false, 0 },   // U+2212, the minus the plug-in's texts show
        { "--level=0x10", false, 0 }, { "--level=-", false, 0 }, { "--level=.", false, 0 }, { "--level=1e", false, 0 },
        { "--level=--6", false, 0 }, { "--level=-6,5", false, 0 },
        { "--level=-200.1", false, 0 }, { "--level=40.1", false, 0 }, { "--level=1e300", false, 0 },
        { "--level=-1e300", false, 0 }, { "--level=inf", false, 0 }, { "--level=nan", false, 0 },
    };
    for (const auto& c : levels)
    {
        juce::StringArray args { "measure", "ref#0" };
        // Only the level cases hold non-ASCII bytes, so they are converted with `fromUTF8` to keep
        // the multibyte minus intact.
        if (c.option != nullptr) args.add (juce::String::fromUTF8 (c.option));
        kelvo::cli::MeasureRequest request;
        kelvo::cli::gLastError.clear();
        EXPECT_EQ (kelvo::cli::readMeasureRequest (readCommandLine (args), request), c.ok) << (c.option ? c.option : "(none)");
        if (c.ok) EXPECT_EQ (request.level, c.value);
        else EXPECT_TRUE (kelvo::cli::gLastError.startsWith (kelvo::cli::utf8 ("неверный уровень"))) << kelvo::cli::gLastError;
    }
}

TEST (Options, OnlyNamesGroupsTheToolKnows)
{
    using kelvo::cli::unknownGroups;
    // Empty pieces select nothing and are no mistake; a group is matched whole and by case.
    EXPECT_EQ (unknownGroups ({}), juce::StringArray());
    // Empty pieces, as from a trailing comma or `--only=,`, are dropped rather than returned as
    // unknown.
    EXPECT_EQ (unknownGroups ({ "", "" }), juce::StringArray());
    // These ten names are every group `unknownGroups` accepts here. The unknown list keeps the
    // input order and the exact text, leading space included.
    EXPECT_EQ (unknownGroups ({ "tones", "imd", "dyn", "sweep", "thd", "hammer", "scope", "ir", "sweep2d", "perf", "" }),
               juce::StringArray());
    // The checks are the check command's: measure has no such group.
    EXPECT_EQ (unknownGroups ({ "perf", "bogus", "", "Tones", " imd", "sweep2D", "checks" }),
               juce::StringArray ({ "bogus", "Tones", " imd", "sweep2D", "checks" }));
}
