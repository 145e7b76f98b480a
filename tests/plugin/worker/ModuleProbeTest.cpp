// The probes that open a plug-in module in KelvoCli before the plug-in loads it: the verdict
// of each kind of module (the fixture modules misbehave in their factory, BrokenModule.c, or
// work but for one quirk, QuirkyModule.c), at the settings the host plays at; verdicts kept
// per module file and settings for the process, a file that changed tried again; what a
// module prints, which never sways the verdict and reaches standard error bounded and
// escaped; a tool that does not start, which is no verdict; and a stop that kills a probe
// held by a module that never returns.

#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "ModuleProbe.h"
#include "ProbeOutput.h"
#include "RunningProcesses.h"
#include "StderrCapture.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

using kelvo::test::anyProcessNaming;
using kelvo::test::TempFolder;
using kelvo::ui::ModuleProbes;
using kelvo::ui::ModuleSettings;
using kelvo::ui::ModuleVerdict;

namespace
{
    const ModuleSettings kHostDefault { 48000.0, 512 };

    juce::File moduleOf (const juce::File& bundle) { return kelvo::test::bundleLibrary (bundle); }

    juce::File copyOf (const juce::String& bundle, const juce::File& folder, const juce::String& name)
    {
        return kelvo::test::bundleCopy (juce::File (bundle), folder, name);
    }

    kelvo::ui::ToolSettings tool (juce::uint32 probeLimitMs = 60000)
    {
        auto settings = kelvo::test::toolAt (kelvo::test::builtTool());
        settings.probeLimitMs = probeLimitMs;
        return settings;
    }

    std::optional<ModuleVerdict> probeAndWait (ModuleProbes& probes, const juce::File& bundle,
                                               const ModuleSettings& settings = kHostDefault)
    {
        probes.request (bundle, moduleOf (bundle), settings);
        EXPECT_TRUE (probes.waitUntilIdle (120000));
        return probes.known (moduleOf (bundle), settings);
    }

    size_t countOf (const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find (part); at != std::string::npos; at = text.find (part, at + part.size()))
            ++n;
        return n;
    }
}

TEST (ModuleProbe, EachKindOfModuleGetsItsVerdictAndNoChildIsLeft)
{
    const kelvo::test::DeliberateCrashes deliberate;
    TempFolder temp;
    const juce::File junk = temp.folder.getChildFile ("Junk.vst3");
    ASSERT_TRUE (moduleOf (junk).create().wasOk());
    ASSERT_TRUE (moduleOf (junk).replaceWithText ("not a library"));
    // A copy of its own, so that no other test's child is taken for this one's.
    const juce::File hangs = copyOf (KELVO_MODULE_HANGS_VST3, temp.folder, "NeverReturns");
    ASSERT_TRUE (moduleOf (hangs).existsAsFile());

    const struct
    {
        juce::String bundle;
        ModuleVerdict verdict;
    } cases[] {
        { KELVO_REF_VST3, ModuleVerdict::opens },
        { KELVO_REF_MONO_VST3, ModuleVerdict::opens },
        { junk.getFullPathName(), ModuleVerdict::nothingToOpen },
        { KELVO_MODULE_CRASHES_VST3, ModuleVerdict::crashes },
        { KELVO_MODULE_EXITS_VST3, ModuleVerdict::endsProcess },
        { KELVO_MODULE_QUITS_VST3, ModuleVerdict::endsProcess },
        { KELVO_MODULE_ABORTS_VST3, ModuleVerdict::endsProcess },
        { hangs.getFullPathName(), ModuleVerdict::hangs },
    };

    // The module that never returns is tried with a short limit, so that it is given up
    // soon; the others with a limit no busy machine's start of a child comes near, so that
    // only what they do decides their verdicts. Both probers drive the same tool and share
    // what it learns.
    ModuleProbes probes (tool());
    ModuleProbes shortLimit (tool (1500));
    std::atomic<int> verdicts { 0 };
    probes.onVerdict = [&verdicts] { ++verdicts; };
    shortLimit.onVerdict = [&verdicts] { ++verdicts; };

    // All at once: each module in a child of its own.
    for (const auto& c : cases)
    {
        EXPECT_FALSE (probes.known (moduleOf (juce::File (c.bundle)), kHostDefault)) << c.bundle;
        auto& prober = c.verdict == ModuleVerdict::hangs ? shortLimit : probes;
        prober.request (juce::File (c.bundle), moduleOf (juce::File (c.bundle)), kHostDefault);
    }
    ASSERT_TRUE (probes.waitUntilIdle (120000));
    ASSERT_TRUE (shortLimit.waitUntilIdle (120000));
    EXPECT_EQ (verdicts.load(), (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle);
        const auto verdict = probes.known (moduleOf (juce::File (c.bundle)), kHostDefault);
        ASSERT_TRUE (verdict.has_value());
        EXPECT_EQ (*verdict, c.verdict);
        EXPECT_EQ (kelvo::ui::refusesModule (*verdict), c.verdict != ModuleVerdict::opens && c.verdict != ModuleVerdict::nothingToOpen);
    }
    // The child of the module that never returned is killed.
    EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));

    // Kept for the process: another prober of the same tool knows them all.
    ModuleProbes again (tool (1500));
    for (const auto& c : cases)
        EXPECT_EQ (again.known (moduleOf (juce::File (c.bundle)), kHostDefault), c.verdict) << c.bundle;
}

TEST (ModuleProbe, AModuleIsJudgedByWhatItDoesAtTheHostsSettingsNotByWhatItPrints)
{
    const kelvo::test::DeliberateCrashes deliberate;
    // Copies of their own, which no other test's probes have judged.
    TempFolder temp;
    const auto copy = [&temp] (const char* bundle) { return copyOf (bundle, temp.folder, juce::File (bundle).getFileNameWithoutExtension() + " Judged"); };
    const juce::File prints = copy (KELVO_QUIRK_PRINTS_VST3);
    const juce::File forges = copy (KELVO_QUIRK_FORGES_ANSWER_VST3);
    const juce::File at96k = copy (KELVO_QUIRK_CRASHES_AT_96K_VST3);
    const juce::File atBlock64 = copy (KELVO_QUIRK_CRASHES_AT_BLOCK_64_VST3);

    const struct
    {
        const char* what;
        juce::File bundle;
        ModuleSettings settings;
        ModuleVerdict verdict;
    } cases[] {
        { "prints around the answer and without a line feed", prints, kHostDefault, ModuleVerdict::opens },
        { "prints around the answer, at 96 kHz and 64 samples", prints, { 96000.0, 64 }, ModuleVerdict::opens },
        { "prints the answer, then crashes", forges, kHostDefault, ModuleVerdict::crashes },
        { "crashes at 96 kHz, tried at 48 kHz", at96k, kHostDefault, ModuleVerdict::opens },
        { "crashes at 96 kHz, tried at 44.1 kHz", at96k, { 44100.0, 1024 }, ModuleVerdict::opens },
        { "crashes at 96 kHz, tried there", at96k, { 96000.0, 512 }, ModuleVerdict::crashes },
        { "crashes at 64 samples, tried at 512", atBlock64, kHostDefault, ModuleVerdict::opens },
        { "crashes at 64 samples, tried there", atBlock64, { 48000.0, 64 }, ModuleVerdict::crashes },
        { "crashes at 64 samples, tried at 32", atBlock64, { 96000.0, 32 }, ModuleVerdict::crashes },
    };

    ModuleProbes probes (tool());
    kelvo::test::StderrCapture capture;  // what the modules print goes there
    for (const auto& c : cases)
        probes.request (c.bundle, moduleOf (c.bundle), c.settings);
    ASSERT_TRUE (probes.waitUntilIdle (120000));
    const std::string said = capture.text();

    for (const auto& c : cases)
        EXPECT_EQ (probes.known (moduleOf (c.bundle), c.settings), c.verdict) << c.what;

    // Each verdict is the settings' own: at settings never tried, nothing is known.
    EXPECT_FALSE (probes.known (moduleOf (at96k), { 88200.0, 512 }));
    EXPECT_FALSE (probes.known (moduleOf (atBlock64), { 48000.0, 128 }));

    // What they printed reached standard error, each line marked with the bundle it came
    // from, the one without a line feed ended.
    EXPECT_NE (said.find ("KelvoFx: проверка KelvoQuirkPrints Judged.vst3: quirky module loaded"), std::string::npos) << said;
    EXPECT_NE (said.find ("KelvoFx: проверка KelvoQuirkForgesAnswer Judged.vst3: kelvo-probe ok\n"), std::string::npos) << said;
}

TEST (ModuleProbe, WhatAModulePrintsWhileTriedReachesStandardErrorBoundedAndEscaped)
{
    // The module writes 32768 lines of 66 bytes full of escape sequences, half on standard
    // output and half on standard error, and 65536 bytes without a line feed (QuirkyModule.c).
    constexpr size_t kLineBytes = 66, kLines = 32768, kUnended = 65536;
    const std::string kLineText = "31m a quirky module's line of sixty-six bytes: ";

    TempFolder temp;
    const juce::File spams = copyOf (KELVO_QUIRK_SPAMS_VST3, temp.folder, "Spams");
    ModuleProbes probes (tool());
    kelvo::test::StderrCapture capture;
    const auto verdict = probeAndWait (probes, spams);
    const std::string said = capture.text();

    // It opens: what it wrote has no say in that.
    EXPECT_EQ (verdict, ModuleVerdict::opens);

    // Bounded: the allowance and one line that counts the rest.
    const std::string prefix = "KelvoFx: проверка Spams.vst3: ";
    const std::string countLine = prefix + "ещё ";
    ASSERT_GT (said.size(), 0u);
    EXPECT_LE (said.size(), kelvo::ui::ProbeOutput::kShownBytesPerProbe + countLine.size() + 128) << said.size();

    // Escaped as the plug-in's own lines are: no escape, bell, C1 control, carriage return or
    // byte that is no UTF-8 reaches the terminal.
    for (const char byte : said)
    {
        const auto c = (unsigned char) byte;
        ASSERT_TRUE (c == '\n' || (c >= 0x20 && c != 0x7f && c != 0xff)) << "byte " << (int) c;
    }
    EXPECT_EQ (said.find ("\xc2\x9b"), std::string::npos);
    EXPECT_NE (said.find ("\\x1b]0;owned\\x07\\x1b[2J\\u009b31m a quirky module's line of sixty-six bytes: \\xff\n"),
               std::string::npos);

    // Every line is marked, and the count of what was left out is the module's bytes less the
    // lines shown (each with its line feed).
    size_t shownLines = 0;
    std::string counted;
    for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (said.data(), (int) said.size())))
    {
        if (line.isEmpty())
            continue;
        const std::string text = line.toStdString();
        ASSERT_EQ (text.rfind (prefix, 0), 0u) << text;
        if (text.find (kLineText) != std::string::npos)
            ++shownLines;
        else if (text.rfind (countLine, 0) == 0)
            counted = text;
    }
    EXPECT_GT (shownLines, 0u);
    EXPECT_EQ (countOf (said, kLineText), shownLines);
    const size_t leftOut = kLines * kLineBytes + kUnended - shownLines * kLineBytes;
    EXPECT_EQ (counted, countLine + std::to_string (leftOut) + " байт вывода модуля не показано") << said.substr (said.size() - 200);
}

TEST (ModuleProbe, WhatIsShownOfAModulesOutputLineByLine)
{
    using kelvo::ui::ProbeOutput;
    constexpr size_t kAllowance = ProbeOutput::kShownBytesPerProbe;
    const std::string p = "KelvoFx: проверка M.vst3: ";

    // The lines a run of the module's bytes, given in pieces, turns into: the allowance
    // counts the lines as shown, prefixes and line feeds included.
    const std::string justFits (kAllowance - p.size() - 1, 'a');
    const struct
    {
        const char* what;
        std::vector<std::string> pieces;
        std::string shown;
    } cases[] {
        { "nothing", {}, "" },
        { "two lines", { "one\ntwo\n" }, p + "one\n" + p + "two\n" },
        { "a line in pieces", { "o", "ne", "\n" }, p + "one\n" },
        { "the last line without its line feed", { "one\ntw", "o" }, p + "one\n" + p + "two\n" },
        { "an empty line", { "\n" }, p + "\n" },
        { "lines ended by a carriage return and a line feed", { "one\r\ntwo\r", "\n" }, p + "one\n" + p + "two\n" },
        { "escapes", { "\x1b[2J\r\x07\xc2\x9b\xff.\n" }, p + "\\x1b[2J\\x0d\\x07\\u009b\\xff.\n" },
        { "Cyrillic as it is", { "звук\n" }, p + "звук\n" },
        { "a line that just fits", { justFits + "\nmore\n" }, p + justFits + "\n" + p + "ещё 5 байт вывода модуля не показано\n" },
        { "a line one byte too long", { justFits + "b\n" }, p + "ещё " + std::to_string (justFits.size() + 2) + " байт вывода модуля не показано\n" },
        { "one endless line", { std::string (kAllowance * 3, 'z') }, p + "ещё " + std::to_string (kAllowance * 3) + " байт вывода модуля не показано\n" },
    };

    for (const auto& c : cases)
    {
        std::string shown;
        ProbeOutput output ("M.vst3", [&shown] (const std::string& lines) { shown += lines; });
        for (const auto& piece : c.pieces)
            output.take (piece.data(), piece.size());
        output.finish();
        output.finish();  // once only
        EXPECT_EQ (shown, c.shown) << c.what;
    }

    // A bundle's name is escaped in the prefix too.
    std::string shown;
    ProbeOutput named ("Evil\x1b]0;x\x07.vst3", [&shown] (const std::string& lines) { shown += lines; });
    named.take ("hi\n", 3);
    EXPECT_EQ (shown, "KelvoFx: проверка Evil\\x1b]0;x\\x07.vst3: hi\n");
}

TEST (ModuleProbe, AModuleFileThatChangedIsTriedAgain)
{
    TempFolder temp;
    const juce::File copy = copyOf (KELVO_REF_VST3, temp.folder, "Changing");
    ASSERT_TRUE (moduleOf (copy).existsAsFile());

    ModuleProbes probes (tool());
    EXPECT_EQ (probeAndWait (probes, copy), ModuleVerdict::opens);

    // Another modification time: the verdict no longer holds for the file.
    const juce::File module = moduleOf (copy);
    ASSERT_TRUE (module.setLastModificationTime (module.getLastModificationTime() - juce::RelativeTime::hours (1)));
    EXPECT_FALSE (probes.known (module, kHostDefault));

    // Another module in its place: tried again, and judged as what it is now.
    ASSERT_TRUE (juce::File (moduleOf (juce::File (KELVO_MODULE_EXITS_VST3))).copyFileTo (module));
    EXPECT_EQ (probeAndWait (probes, copy), ModuleVerdict::endsProcess);
}

TEST (ModuleProbe, AModuleRewrittenInPlaceWithItsSizeAndModificationTimeKeptIsTriedAgain)
{
    const kelvo::test::DeliberateCrashes deliberate;
    // Two modules of one size: the shorter padded with zeros, which the loader never reads.
    juce::MemoryBlock exits, crashes;
    ASSERT_TRUE (moduleOf (juce::File (KELVO_MODULE_EXITS_VST3)).loadFileAsData (exits));
    ASSERT_TRUE (moduleOf (juce::File (KELVO_MODULE_CRASHES_VST3)).loadFileAsData (crashes));
    const size_t size = std::max (exits.getSize(), crashes.getSize());
    exits.ensureSize (size, true);
    crashes.ensureSize (size, true);

    TempFolder temp;
    const juce::File bundle = copyOf (KELVO_MODULE_EXITS_VST3, temp.folder, "Rewritten");
    const juce::File module = moduleOf (bundle);
    ASSERT_TRUE (module.replaceWithData (exits.getData(), exits.getSize()));

    ModuleProbes probes (tool());
    EXPECT_EQ (probeAndWait (probes, bundle), ModuleVerdict::endsProcess);

    // The same file (same inode), rewritten with the other module's bytes, its modification
    // time put back as it was: only its change time tells.
    struct stat before {};
    ASSERT_EQ (::stat (module.getFullPathName().toRawUTF8(), &before), 0);
    const int fd = ::open (module.getFullPathName().toRawUTF8(), O_WRONLY);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (::pwrite (fd, crashes.getData(), crashes.getSize(), 0), (ssize_t) crashes.getSize());
    const timespec times[2] { before.st_atim, before.st_mtim };
    ASSERT_EQ (::futimens (fd, times), 0);
    ::close (fd);
    struct stat after {};
    ASSERT_EQ (::stat (module.getFullPathName().toRawUTF8(), &after), 0);
    ASSERT_EQ (after.st_ino, before.st_ino);
    ASSERT_EQ (after.st_size, before.st_size);
    ASSERT_EQ (after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ (after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_FALSE (probes.known (module, kHostDefault));
    EXPECT_EQ (probeAndWait (probes, bundle), ModuleVerdict::crashes);
}

TEST (ModuleProbe, AToolThatCouldNotStartGivesNoVerdictAndIsTriedAgainWhenAskedFor)
{
    // The tool missing, then there; there but not executable, then executable.
    const struct
    {
        const char* what;
        std::function<void (const juce::File& tool)> breakIt, mendIt;
    } cases[] {
        { "missing",
          [] (const juce::File&) {},
          [] (const juce::File& at) { ASSERT_TRUE (kelvo::test::builtTool().copyFileTo (at)); ::chmod (at.getFullPathName().toRawUTF8(), 0755); } },
        { "not executable",
          [] (const juce::File& at) { ASSERT_TRUE (kelvo::test::builtTool().copyFileTo (at)); ::chmod (at.getFullPathName().toRawUTF8(), 0644); },
          [] (const juce::File& at) { ::chmod (at.getFullPathName().toRawUTF8(), 0755); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder temp;
        const juce::File at = temp.folder.getChildFile ("KelvoCli");
        c.breakIt (at);

        // One prober (as one processor is) whose tool comes and goes.
        ModuleProbes probes (kelvo::test::toolAt (at));
        std::atomic<int> results { 0 };
        probes.onVerdict = [&results] { ++results; };
        EXPECT_EQ (probeAndWait (probes, juce::File (KELVO_REF_VST3)), ModuleVerdict::toolNotStarted);
        EXPECT_TRUE (kelvo::ui::refusesModule (ModuleVerdict::toolNotStarted));
        EXPECT_EQ (results.load(), 1);  // the result is told, as a verdict is

        // Asked for again with the tool still broken: tried again, the same answer.
        EXPECT_EQ (probeAndWait (probes, juce::File (KELVO_REF_VST3)), ModuleVerdict::toolNotStarted);
        EXPECT_EQ (results.load(), 2);

        // The tool mended: the next request tries the module, and it opens.
        c.mendIt (at);
        EXPECT_EQ (probeAndWait (probes, juce::File (KELVO_REF_VST3)), ModuleVerdict::opens);
    }
}

TEST (ModuleProbe, StoppingKillsAProbeThatAModuleHoldsAndGivesNoVerdict)
{
    TempFolder temp;
    const juce::File hangs = copyOf (KELVO_MODULE_HANGS_VST3, temp.folder, "Held");
    ASSERT_TRUE (moduleOf (hangs).existsAsFile());

    std::atomic<int> verdicts { 0 };
    {
        // A limit far beyond the test: only the stop ends the probe.
        ModuleProbes probes (tool (3600000));
        probes.onVerdict = [&verdicts] { ++verdicts; };
        probes.request (hangs, moduleOf (hangs), kHostDefault);

        ASSERT_TRUE (kelvo::test::waitForProcessNaming (hangs.getFullPathName()));
        EXPECT_FALSE (probes.waitUntilIdle (0));

        probes.stop();
        EXPECT_TRUE (probes.waitUntilIdle (0));
        EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));
        EXPECT_FALSE (probes.known (moduleOf (hangs), kHostDefault));

        // A stopped prober starts nothing more.
        probes.request (hangs, moduleOf (hangs), kHostDefault);
        EXPECT_TRUE (probes.waitUntilIdle (0));
        EXPECT_FALSE (anyProcessNaming (hangs.getFullPathName()));
    }
    EXPECT_EQ (verdicts.load(), 0);
}

TEST (ModuleProbe, AHostThatIgnoresItsChildrensEndStillGetsTheRightVerdicts)
{
    const kelvo::test::DeliberateCrashes deliberate;
    // With SIGCHLD ignored the system reaps every child at once: no exit status reaches the
    // probe, which goes by the answer its child wrote.
    TempFolder temp;
    const juce::File opens = copyOf (KELVO_REF_VST3, temp.folder, "Unwatched Working");
    const juce::File crashes = copyOf (KELVO_MODULE_CRASHES_VST3, temp.folder, "Unwatched Crashing");

    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ASSERT_EQ (::sigaction (SIGCHLD, &ignore, &previous), 0);
    ModuleProbes probes (tool());
    const auto opened = probeAndWait (probes, opens);
    const auto crashed = probeAndWait (probes, crashes);
    ::sigaction (SIGCHLD, &previous, nullptr);

    EXPECT_EQ (opened, ModuleVerdict::opens);
    ASSERT_TRUE (crashed.has_value());
    EXPECT_TRUE (kelvo::ui::refusesModule (*crashed));
}
