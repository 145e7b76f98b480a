#include "PlannerFakes.h"
#include "ConsoleSafe.h"
#include "RecordingHost.h"
#include "Session.h"
#include "SessionBlock.h"
#include "StderrCapture.h"

#include <gtest/gtest.h>

using kelvo::test::RecordingHost;
using kelvo::ui::Session;

namespace
{
    /** The chain as "key|label" per slot, joined by spaces. */
    juce::String describe (const kelvo::ui::Chain& chain)
    {
        juce::StringArray slots;
        for (const auto& slot : chain)
            slots.add (kelvo::ui::slotKey (slot) + "|" + slot.label);
        return slots.joinIntoString (" ");
    }

    juce::StringArray split (const juce::String& joined)
    {
        return juce::StringArray::fromTokens (joined, "|", "");
    }
}

TEST (SessionArgs, DeveloperArgumentsBuildBothChainsAndRebuildEachOnce)
{
    RecordingHost host;
    Session session;
    session.host = &host;
    session.lastAdded = "kept";
    session.target = 1;
    session.live = false;
    session.results[0] = std::make_shared<const kelvo::ui::ChainResult>();

    // The measurement is planned once both chains were rebuilt.
    struct Runner : kelvo::test::FakeRunner
    {
        explicit Runner (RecordingHost& h) : host (h) {}
        void start (std::vector<kelvo::ui::Job> batch) override
        {
            rebuildsBefore = host.calls();
            FakeRunner::start (std::move (batch));
        }
        RecordingHost& host;
        juce::String rebuildsBefore;
    } runner (host);
    session.setRunner (&runner);

    session.applyArgs (split ("--a=ref#0|--a=ref#6|--b=builtin#1|--mode=imd|--measure"));

    EXPECT_EQ (runner.rebuildsBefore, "0 1");
    EXPECT_EQ (runner.lastBatch().joinIntoString ("\n"),
               "A measure measure --level=-12.0 --channel=L --fs=48000 --slot=ref#0 --slot=ref#6\n"
               "A check check --fs=48000 --slot=ref#0 --slot=ref#6\n"
               "B measure measure --level=-12.0 --channel=L --fs=48000 --slot=ref#1\n"
               "B check check --fs=48000 --slot=ref#1");
    session.setRunner (nullptr);

    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    EXPECT_EQ (describe (session.chains[0]), "builtin#0|Gain " + minus + "6 builtin#6|Reverb RT60");
    EXPECT_EQ (describe (session.chains[1]), "builtin#1|Poly");
    EXPECT_EQ (session.mode, 3);
    EXPECT_EQ (host.calls(), "0 1");
    // No result is dropped, and the library's marks stay.
    EXPECT_NE (session.results[0], nullptr);
    EXPECT_EQ (session.lastAdded, "kept");
    EXPECT_EQ (session.target, 1);
}

TEST (SessionArgs, SlotArguments)
{
    struct Case
    {
        const char* args;
        const char* chainA;
        const char* rebuilds;
    };
    const Case cases[] = {
        { "--a=#3", "", "" },                                         // nothing before the "#"
        { "--a=/x/Y.component", "/x/Y.component#-1|Y", "0" },          // a plug-in file, labelled by its name
        { "--a=/usr/lib/vst3/Zam EQ.vst3", "/usr/lib/vst3/Zam EQ.vst3#-1|Zam EQ", "0" },
        { "--a=anything#2", "builtin#2|HardClip \xe2\x88\x92" "6", "0" },
        { "--a=ref#9", "", "" },                                      // no such model
        { "--a=ref#-1", "", "" },                                     // not a plug-in file "ref"
        { "--a=ref#x", "", "" },
        { "--a=ref#", "", "" },
        { "--a=ref#3x", "", "" },
        { "--a=ref#99999999999", "", "" },
        { "--a=ref#06", "builtin#6|Reverb RT60", "0" },
        { "--a=", "", "" },
        { "--a=/x/a\tb.vst3", "", "" },                                // would split the request line
        { "--a=/x/a.vst3::state=/tmp/other.bin", "", "" },              // would add a part to the slot
        { "--a=/x/a\n--out=/etc/x.vst3", "", "" },
        { "--a=ref#0|--a=ref#1|--a=ref#2|--a=ref#3|--a=ref#4|--a=ref#5|--a=ref#6",
          "builtin#0|Gain \xe2\x88\x92" "6 builtin#1|Poly builtin#2|HardClip \xe2\x88\x92" "6 builtin#3|PeakEQ 1k "
          "builtin#4|Delay 64 builtin#5|Comp", "0" },                 // the seventh finds the chain full
        { "--b=ref#0", "", "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args);
        RecordingHost host;
        Session session;
        session.host = &host;
        session.applyArgs (split (juce::String::fromUTF8 (c.args)));
        EXPECT_EQ (describe (session.chains[0]), juce::String::fromUTF8 (c.chainA));
        EXPECT_EQ (host.calls(), c.rebuilds);
    }
}

TEST (SessionArgs, SettingArguments)
{
    // Arguments joined by "|" as in KELVO_DEV_ARGS; each case starts from a new Session, so a
    // setting is first moved off its default where the case's argument restores it.
    struct Case
    {
        const char* args;
        std::function<bool (const Session&)> holds;
    };
    const Case cases[] = {
        { "--mode=harmonics", [] (const Session& s) { return s.mode == 1; } },
        { "--mode=aliasing", [] (const Session& s) { return s.mode == 2; } },
        { "--mode=imd", [] (const Session& s) { return s.mode == 3; } },
        { "--mode=dyn", [] (const Session& s) { return s.mode == 4; } },
        { "--mode=ir", [] (const Session& s) { return s.mode == 5; } },
        { "--mode=osc", [] (const Session& s) { return s.mode == 6; } },
        { "--mode=perf", [] (const Session& s) { return s.mode == 7; } },
        { "--mode=checks", [] (const Session& s) { return s.mode == 8; } },
        { "--mode=checks|--mode=linear", [] (const Session& s) { return s.mode == 0; } },
        { "--level=-20.5", [] (const Session& s) { return s.level == -20.5; } },
        // Held to the level control's range.
        { "--level=1e300", [] (const Session& s) { return s.level == 6.0; } },
        { "--level=-30", [] (const Session& s) { return s.level == -24.0; } },
        // Beyond any double: a number, but no level at all; the default.
        { "--level=-20|--level=-1e999", [] (const Session& s) { return s.level == -12.0; } },
        { "--channel=S", [] (const Session& s) { return s.channel == "S"; } },
        { "--alias-b", [] (const Session& s) { return s.viewChain == 1; } },
        { "--view2", [] (const Session& s) { return s.imdView == 1 && s.dynView == 1 && s.scopeView == 1 && s.irView == 1; } },
        { "--wave=2", [] (const Session& s) { return s.wave == 2; } },
        { "--lang=en", [] (const Session& s) { return s.lang == 1; } },
        { "--lang=en|--lang=ru", [] (const Session& s) { return s.lang == 0; } },
        { "--diff", [] (const Session& s) { return s.compare; } },
        { "--2d", [] (const Session& s) { return s.mode == 1 && s.harmView == 1; } },
        { "--ham", [] (const Session& s) { return s.mode == 1 && s.harmView == 2; } },
        { "--live=0", [] (const Session& s) { return ! s.live; } },
        { "--live=0|--live=1", [] (const Session& s) { return s.live; } },
        // Empty arguments (two "|" in a row, one at either end) are none at all.
        { "|--mode=imd||--lang=en|", [] (const Session& s) { return s.mode == 3 && s.lang == 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args);
        Session session;
        kelvo::test::StderrCapture captured;
        session.applyArgs (split (c.args));
        EXPECT_EQ (captured.text(), "") << "an argument taken is not said to be refused";
        EXPECT_TRUE (c.holds (session));
    }
}

TEST (SessionArgs, ArgumentsThatMeanNothingLeaveEverySettingAsItWasAndAreNamed)
{
    // Numbers are read as KelvoCli reads its options: the whole value, decimal, ASCII.
    const juce::String minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const juce::StringArray refused {
        // Values that name no tab, language or switch position (names are exact: "IMD" is
        // not "imd").
        "--mode=bogus", "--mode=", "--mode=IMD", "--mode=imd ", "--mode=3",
        "--lang=fr", "--lang=", "--lang=EN", "--lang=english", "--lang=1",
        "--live=2", "--live=", "--live=off", "--live=01",
        // Numbers that are none, channels the tool does not know, waves that do not exist.
        "--level=loud", "--level=", "--level=" + minus + "6", "--level=0x10", "--level=-6dB", "--level=12abc", "--level=nan",
        "--channel=Q", "--channel=X", "--channel=R\t--out=/tmp/x.json", "--channel=l", "--channel=", "--wave=sq", "--wave=1.5", "--wave=4", "--wave=-1", "--wave=",
        // Slots that name nothing.
        "--a=ref#0junk", "--b=ref#9",
        // Arguments no rule knows: misspelt, a flag given a value, a value option without
        // one, a space from "a | b".
        "--unknown=3", "--frobnicate", "--moed=imd", "--diff=1", "--measure=now", "--alias-b=1", "--2d=yes", "--mode",
        "--lang", "--a", "-a=ref#0", " --mode=imd", "--mode=imd\n",
    };
    for (const auto& arg : refused)
    {
        SCOPED_TRACE (arg);
        RecordingHost host;
        Session session;
        session.host = &host;
        session.applyArgs ({ "--level=-20.5", "--channel=S", "--wave=2", "--mode=ir", "--lang=en", "--live=0" });

        kelvo::test::StderrCapture captured;
        session.applyArgs ({ arg });
        EXPECT_EQ (captured.text(), "KelvoFx: аргумент разработчика не принят: " + kelvo::consoleSafe (arg) + "\n");
        EXPECT_EQ (session.level, -20.5);
        EXPECT_EQ (session.channel, "S");
        EXPECT_EQ (session.wave, 2);
        EXPECT_EQ (session.mode, 5);
        EXPECT_EQ (session.harmView, 0);
        EXPECT_EQ (session.lang, 1);
        EXPECT_FALSE (session.live);
        EXPECT_FALSE (session.compare);
        EXPECT_EQ (session.viewChain, 0);
        EXPECT_TRUE (session.chains[0].empty() && session.chains[1].empty());
        EXPECT_EQ (host.calls(), "");
    }

    // The line shows what the argument held, its control characters escaped as every other
    // line of the plug-in shows outside text: a terminal's escapes only shown.
    {
        Session session;
        kelvo::test::StderrCapture captured;
        session.applyArgs ({ juce::String ("--mode=\x1b[2J\x1b]0;owned\x07") });
        EXPECT_EQ (captured.text(), "KelvoFx: аргумент разработчика не принят: --mode=\\x1b[2J\\x1b]0;owned\\x07\n");
        EXPECT_EQ (session.mode, 0);
    }

    // Several refused among taken ones: each said once, in order, and the rest applied.
    {
        Session session;
        kelvo::test::StderrCapture captured;
        session.applyArgs ({ "--mode=osc", "--mode=scope", "--lang=de", "--lang=en", "--what" });
        EXPECT_EQ (captured.text(), "KelvoFx: аргумент разработчика не принят: --mode=scope\n"
                                    "KelvoFx: аргумент разработчика не принят: --lang=de\n"
                                    "KelvoFx: аргумент разработчика не принят: --what\n");
        EXPECT_EQ (session.mode, 6);
        EXPECT_EQ (session.lang, 1);
    }

    // Numbers in every written form are taken, quietly.
    struct Case { const char* arg; double level; int wave; };
    const Case taken[] { { "--level=-6.5", -6.5, 0 }, { "--level=+3", 3.0, 0 }, { "--level=-1.5e1", -15.0, 0 },
                         { "--level=-12.0", -12.0, 0 }, { "--wave=3", -12.0, 3 }, { "--wave=+1", -12.0, 1 } };
    for (const auto& c : taken)
    {
        Session session;
        kelvo::test::StderrCapture captured;
        session.applyArgs ({ c.arg });
        EXPECT_EQ (captured.text(), "") << c.arg;
        EXPECT_EQ (session.level, c.level) << c.arg;
        EXPECT_EQ (session.wave, c.wave) << c.arg;
    }
}

TEST (SessionArgs, NoControlCharacterInAPathReachesAChain)
{
    // KelvoCli cuts slot texts at U+0001 as at "::", request lines at tabs and line breaks:
    // a path with any control character in it is no slot, from the developer arguments or
    // from a project alike.
    for (char c = 1; c < 0x20; ++c)
    {
        SCOPED_TRACE ((int) c);
        const juce::String path = "/usr/lib/vst3/ZamEQ2.vst3" + juce::String::charToString ((juce::juce_wchar) c) + "Master Gain=1";

        RecordingHost host;
        Session session;
        session.host = &host;
        session.applyArgs ({ "--a=" + path, "--a=ref#0" });
        EXPECT_EQ (describe (session.chains[0]), juce::String::fromUTF8 ("builtin#0|Gain \xe2\x88\x92" "6"));

        Session loaded;
        juce::XmlElement xml ("KelvoSession");
        auto* chain = xml.createNewChildElement ("Chain");
        chain->createNewChildElement ("Slot")->setAttribute ("path", path);
        chain->createNewChildElement ("Slot")->setAttribute ("ref", 0);
        // Through the project's own bytes, as a host hands them back.
        juce::MemoryBlock block;
        kelvo::ui::writeSessionBlock (xml, block);
        const auto read = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
        ASSERT_NE (read, nullptr);
        loaded.fromXml (*read);
        EXPECT_EQ (describe (loaded.chains[0]), juce::String::fromUTF8 ("builtin#0|Gain \xe2\x88\x92" "6"));
    }
}
