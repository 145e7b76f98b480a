#include "CheckNames.h"
#include "RunProcess.h"
#include "ThirdPartyPlugins.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <string>

using kelvo::test::runCli;
using kelvo::test::runProcess;
namespace checks = kelvo::checks;

namespace
{
    // Reads a check document with Python's json module (NaN/Infinity refused) and prints its
    // top-level keys, each check as id:verdict and each perf row's block and key list.
    const char* const kSummary =
        "import json, sys\n"
        "def refuse(name): raise ValueError(name)\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "assert not raw.startswith(b'\\xef\\xbb\\xbf'), 'BOM'\n"
        "assert b'\\n' not in raw.replace(b'\\r\\n', b''), 'bare LF'\n"
        "d = json.loads(raw.decode('utf-8'), parse_constant=refuse)\n"
        "print(','.join(d.keys()))\n"
        "print(' '.join(c['id'] + ':' + c['verdict'] for c in d['checks']))\n"
        "print(','.join(d['checks'][0].keys()))\n"
        "print(' '.join(str(p['block']) for p in d['perf']))\n"
        "print(','.join(d['perf'][0].keys()))\n"
        "print(d['plugin'] + '|' + d['file'])\n";

    struct Document
    {
        juce::File file = juce::File::createTempFile (".json");
        ~Document() { file.deleteFile(); }
        std::string path() const { return file.getFullPathName().toStdString(); }
        std::string summary() const { return runProcess ({ "/usr/bin/python3", "-c", kSummary, path() }).out; }
    };

    // The allocation check can only say "unknown" where allocations are not counted (sanitizer builds).
    const std::string kAlloc = KELVO_COUNTS_ALLOCATIONS ? "pass" : "unknown";
    const std::string kAllPass = "finite:pass determinism:pass blocks:pass crosstalk:pass denormals:pass alloc:" + kAlloc + " state:pass";
}

TEST (CheckCommand, ReferenceModelPassesAndWritesTheDocument)
{
    Document doc;
    const auto r = runCli ({ "check", "ref#0", "--out=" + doc.path() });
    EXPECT_EQ (r.status, 0) << r.err;

    // The chain's name, a line per check with finite listed first although determinism runs
    // first, then two perf lines.
    const auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (r.out.c_str()));
    const int perf = 1 + (int) checks::kAll.size();
    ASSERT_GE (lines.size(), perf + 2);
    EXPECT_EQ (lines[0], "ref.gain");
    EXPECT_EQ (lines[1], juce::String::fromUTF8 ("    ok  NaN/Inf на экстремальных сигналах выход конечен на всех 6 сигналах"));
    EXPECT_TRUE (lines[2].startsWith (juce::String::fromUTF8 ("    ok  Повторяемость двух прогонов"))) << lines[2];
    const auto& state = lines[1 + (int) checks::placeOf (checks::kState)];
    EXPECT_TRUE (state.contains (juce::String::fromUTF8 ("после восстановления звук бит-в-бит"))) << state;
    EXPECT_TRUE (lines[perf].startsWith (juce::String::fromUTF8 ("  perf  блок   64: медиана "))) << lines[perf];
    EXPECT_TRUE (lines[perf + 1].startsWith (juce::String::fromUTF8 ("  perf  блок  512: медиана "))) << lines[perf + 1];

    EXPECT_EQ (doc.summary(),
               "format,plugin,file,fs,measured_at,checks,perf\n" + kAllPass + "\n"
               "id,verdict,value,detail_ru,detail_en\n"
               "64 512\n"
               "block,median_us,p99_us,max_us,budget_us,headroom\n"
               "ref.gain|ref#0\n");
}

TEST (CheckCommand, FailuresAndTheirStatuses)
{
    // No document asked for: same report, no file.
    const auto plain = runCli ({ "check", "ref#3" });
    EXPECT_EQ (plain.status, 0) << plain.err;
    EXPECT_EQ (plain.out.rfind ("ref.peakeq\n", 0), 0u);

    // A document that cannot be written is a failure.
    const auto unwritable = runCli ({ "check", "ref#0", "--out=/nonexistent-dir/c.json" });
    EXPECT_EQ (unwritable.status, 1);
    EXPECT_NE (unwritable.err.find ("/nonexistent-dir/c.json"), std::string::npos) << unwritable.err;

    // A chain that does not open: its reason, status 2, nothing on standard output.
    const auto missing = runCli ({ "check", "/nonexistent/Nothing.vst3" });
    EXPECT_EQ (missing.status, 2);
    EXPECT_EQ (missing.out, "");
    EXPECT_NE (missing.err.find ("не открылся"), std::string::npos) << missing.err;

    const auto badRate = runCli ({ "check", "ref#0", "--fs=0" });
    EXPECT_EQ (badRate.status, 1);
    EXPECT_EQ (badRate.out, "");
}

TEST (CheckCommand, RealThirdPartyPlugins)
{
    // Two real plug-ins complete with every check in order and two perf rows. The block-size
    // and crosstalk verdicts are theirs; only the shape of the run is asserted here.
    namespace plugins = kelvo::test::plugins;
    KELVO_REQUIRE_PLUGIN (plugins::kZamCompX2);
    KELVO_REQUIRE_PLUGIN (plugins::kZamVerb);
    for (const char* name : { "ZamCompX2", "ZamVerb" })
    {
        Document doc;
        const std::string path = plugins::kFolder + name + ".vst3";
        const auto r = runCli ({ "check", path, "--out=" + doc.path() });
        EXPECT_TRUE (r.status == 0 || r.status == 1) << name << " " << r.status;
        EXPECT_EQ (r.out.rfind (std::string (name) + "\n", 0), 0u) << r.out;

        const auto lines = juce::StringArray::fromLines (juce::String (doc.summary()));
        ASSERT_GE (lines.size(), 6) << name;
        EXPECT_EQ (lines[0], "format,plugin,file,fs,measured_at,checks,perf");
        juce::StringArray ids;
        for (const auto& c : juce::StringArray::fromTokens (lines[1], " ", ""))
            ids.add (c.upToFirstOccurrenceOf (":", false, false));
        EXPECT_EQ (ids.joinIntoString (" "), "finite determinism blocks crosstalk denormals alloc state") << name;
        EXPECT_EQ (lines[3], "64 512");
        EXPECT_EQ (lines[5], juce::String (name) + "|" + path);
    }
}

TEST (CheckCommand, AMonoPlugInIsCheckedAsThePairItPlaysAs)
{
    // KelvoRefMono runs dual mono: every check passes for the pair as for the stereo fixture,
    // the state round trip included (the saved state goes to both instances). KelvoRefSplit
    // (one in, two out) lets the right channel pass, and its document says so last.
    struct Case { const char* plugin; const char* keys; };
    const Case cases[] = {
        { KELVO_REF_MONO_VST3, "format,plugin,file,fs,measured_at,checks,perf" },
        { KELVO_REF_SPLIT_VST3, "format,plugin,file,fs,measured_at,checks,perf,passed_through" },
    };
    for (const auto& c : cases)
    {
        Document doc;
        const auto r = runCli ({ "check", c.plugin, "--set=Model=0.5", "--out=" + doc.path() });
        EXPECT_EQ (r.status, 0) << c.plugin << "\n" << r.out << r.err;
        const auto lines = juce::StringArray::fromLines (juce::String (doc.summary()));
        ASSERT_GE (lines.size(), 2) << c.plugin;
        EXPECT_EQ (lines[0], c.keys);
        EXPECT_EQ (lines[1], juce::String (kAllPass)) << c.plugin;
    }
}

namespace
{
    // Prints id:verdict for every check of a document, then the English detail of the check
    // in the place given.
    const char* const kVerdicts =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(' '.join(c['id'] + ':' + c['verdict'] for c in d['checks']))\n"
        "print(d['checks'][int(sys.argv[2])]['detail_en'])\n";
}

TEST (CheckCommand, EachFaultOfTheMisbehavingFixtureIsCaughtByItsCheckOnly)
{
    // Verdicts in document order: finite determinism blocks crosstalk denormals alloc state.
    struct Case { int fault; const char* verdicts; int status; };
    const Case cases[] = {
        { 0, "pass pass pass pass pass pass pass", 0 },
        { 1, "pass pass fail pass pass pass pass", 1 },  // NaN on blocks shorter than 8 samples
        { 2, "pass pass pass pass pass fail pass", 1 },  // an allocation in every block
        { 3, "pass pass pass pass pass warn pass", 0 },  // allocations in the first blocks only
        { 4, "pass warn pass pass pass pass pass", 0 },  // run-to-run noise; blocks and state within it
        { 5, "pass pass pass pass pass pass pass", 0 },  // crosstalk is reported, never judged
        { 6, "pass pass pass pass * pass pass", -1 },    // subnormal tail: warn, or fail where it slows down
        { 7, "pass pass pass pass pass pass fail", 1 },  // a setting the state forgets
        { 8, "pass pass pass pass pass pass pass", 0 },  // channels swapped: crosstalk reported, never judged
    };

    for (const auto& c : cases)
    {
        Document doc;
        const auto spec = std::string (KELVO_FAULTY_VST3) + "::Fault=" + std::to_string (c.fault / 8.0);
        const auto r = runCli ({ "check", spec, "--out=" + doc.path() });
        if (c.status >= 0 && (KELVO_COUNTS_ALLOCATIONS || c.fault != 2))
        {
            EXPECT_EQ (r.status, c.status) << "fault " << c.fault;
        }

        const auto denormals = checks::placeOf (checks::kDenormals);
        const auto lines = juce::StringArray::fromLines (juce::String (
            runProcess ({ "/usr/bin/python3", "-c", kVerdicts, doc.path(), std::to_string (denormals) }).out));
        ASSERT_GE (lines.size(), 2) << "fault " << c.fault;

        juce::StringArray verdicts;
        for (const auto& v : juce::StringArray::fromTokens (lines[0], " ", ""))
            verdicts.add (v.fromFirstOccurrenceOf (":", false, false));
        const auto expected = juce::StringArray::fromTokens (c.verdicts, " ", "");
        ASSERT_EQ ((size_t) verdicts.size(), checks::kAll.size()) << "fault " << c.fault;
        for (int k = 0; k < verdicts.size(); ++k)
        {
            const bool allocationCheck = (size_t) k == checks::placeOf (checks::kAlloc);
            if (allocationCheck && ! KELVO_COUNTS_ALLOCATIONS)
            {
                EXPECT_EQ (verdicts[k], "unknown") << "fault " << c.fault;
            }
            else if (expected[k] != "*")
            {
                EXPECT_EQ (verdicts[k], expected[k]) << "fault " << c.fault << " check " << k;
            }
        }

        if (c.fault == 6)
        {
            EXPECT_TRUE (verdicts[(int) denormals] == "warn" || verdicts[(int) denormals] == "fail") << verdicts[(int) denormals];
            EXPECT_FALSE (lines[1].endsWith ("subnormal output samples: 0")) << lines[1];
        }
    }
}

TEST (CheckCommand, CrosstalkOfTheMisbehavingFixtureInTheDocumentAndOnTheConsole)
{
    // The fixture is a half gain; fault 5 leaks the left input into the right at 0.01, fault 8
    // swaps the channels, so that the left output of a left-only input is silent and the right
    // one is the left input at half gain, 20 log10 (0.5) = -6.02 dB below it.
    const char* const kCrosstalk =
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "c = d['checks'][int(sys.argv[2])]\n"
        "print(c['id'], c['verdict'], '%.3f' % c['value'])\n"
        "print(c['detail_en'])\n"
        "print(c['detail_ru'])\n";
    struct Case { int fault; const char* verdict; double value; const char* en; const char* ru; };
    const Case cases[] = {
        { 0, "pass", -999.0, "right channel: digital silence", "правый канал: цифровая тишина" },
        { 5, "pass", -40.0, "right channel \u221240 dB re left", "правый канал \u221240 дБ к левому" },
        { 8, "pass", 20.0 * std::log10 (0.5), "left output silent, right channel \u22126 dB re input",
          "левый выход молчит, правый канал \u22126 дБ к входу" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        Document doc;
        const auto spec = std::string (KELVO_FAULTY_VST3) + "::Fault=" + std::to_string (c.fault / 8.0);
        const auto r = runCli ({ "check", spec, "--out=" + doc.path() });
        EXPECT_EQ (r.status, 0) << r.err;

        const auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (
            runProcess ({ "/usr/bin/python3", "-c", kCrosstalk, doc.path(),
                          std::to_string (checks::placeOf (checks::kCrosstalk)) }).out.c_str()));
        ASSERT_GE (lines.size(), 3);
        const auto head = juce::StringArray::fromTokens (lines[0], " ", "");
        ASSERT_EQ (head.size(), 3) << lines[0];
        EXPECT_EQ (head[0], "crosstalk");
        EXPECT_EQ (head[1], c.verdict);
        EXPECT_NEAR (head[2].getDoubleValue(), c.value, 0.01); // the fixture's gains are exact in float
        EXPECT_EQ (lines[1], juce::String::fromUTF8 (c.en));
        EXPECT_EQ (lines[2], juce::String::fromUTF8 (c.ru));

        // The console line of the check ends with the Russian detail.
        EXPECT_NE (r.out.find (std::string ("Протечка L \u2192 R")), std::string::npos) << r.out;
        EXPECT_NE (r.out.find (std::string (c.ru) + "\n"), std::string::npos) << r.out;
    }
}
