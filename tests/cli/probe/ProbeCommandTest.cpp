// `KelvoCli probe` as the plug-in runs it: the module opened at the settings it is given, the
// answer on the descriptor named and nowhere else, whatever the module prints; a command line
// it does not take refused before the module is touched; and a probe that never outlives
// the process that asked for it, nor its own time limit, whatever the module holds it in.
// The fixture modules: QuirkyModule.c (work but for one quirk), BrokenModule.c (never return).

#include "BackgroundProcess.h"
#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "RunProcess.h"
#include "RunningProcesses.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

using kelvo::test::ProcessResult;
using kelvo::test::runProcess;

namespace
{
    /** The probe with its answer on descriptor 3, which the shell puts on standard output
        (`out`); the module's standard output goes to standard error (`err`) beside its own. */
    ProcessResult probeAnswering (const std::string& bundle, const std::vector<std::string>& options)
    {
        std::vector<std::string> argv { "/bin/sh", "-c", "exec \"$@\" --answer-fd=3 3>&1 1>&2", "sh",
                                        kelvo::test::cliPath(), "probe", bundle };
        argv.insert (argv.end(), options.begin(), options.end());
        return runProcess (argv, {}, 120.0);
    }

    /** A copy of the bundle `original` as `name`, in `temp`: a path only this test's children name. */
    std::string copyOf (const char* original, const kelvo::test::TempFolder& temp, const char* name)
    {
        return kelvo::test::bundleCopy (juce::File (original), temp.folder, name).getFullPathName().toStdString();
    }
}

TEST (ProbeCommand, TheModuleIsOpenedAtTheSettingsGivenAndAnswersOnItsOwnDescriptor)
{
    const kelvo::test::DeliberateCrashes deliberate;
    const struct
    {
        const char* what;
        std::string bundle;
        std::vector<std::string> options;
        int status;
        std::string answer;    // on the answer's descriptor, and nothing else there
        std::string printed;   // part of what the module printed, on its own outputs
    } cases[] {
        { "a module that prints, at the defaults", KELVO_QUIRK_PRINTS_VST3, {}, 0, "kelvo-probe ok\n", "quirky module loaded" },
        { "a module that prints, at 96 kHz and 64 samples", KELVO_QUIRK_PRINTS_VST3, { "--fs=96000", "--block=64" }, 0,
          "kelvo-probe ok\n", "quirky module: instance freed\n" },
        { "a module that prints the answer, then crashes", KELVO_QUIRK_FORGES_ANSWER_VST3, {}, 128 + SIGSEGV, "", "kelvo-probe ok\n" },
        { "crashes at 96 kHz, at 48 kHz", KELVO_QUIRK_CRASHES_AT_96K_VST3, { "--fs=48000" }, 0, "kelvo-probe ok\n", "" },
        { "crashes at 96 kHz, at 96 kHz", KELVO_QUIRK_CRASHES_AT_96K_VST3, { "--fs=96000" }, 128 + SIGSEGV, "", "" },
        { "crashes at 96 kHz, at 9.6e4 Hz", KELVO_QUIRK_CRASHES_AT_96K_VST3, { "--fs=9.6e4", "--block=512" }, 128 + SIGSEGV, "", "" },
        { "crashes at 64 samples, at 65", KELVO_QUIRK_CRASHES_AT_BLOCK_64_VST3, { "--block=65" }, 0, "kelvo-probe ok\n", "" },
        { "crashes at 64 samples, at 64", KELVO_QUIRK_CRASHES_AT_BLOCK_64_VST3, { "--block=64" }, 128 + SIGSEGV, "", "" },
        { "the reference fixture at 44.1 kHz and 1024", KELVO_REF_VST3, { "--fs=44100", "--block=1024" }, 0, "kelvo-probe ok\n", "" },
        { "a module that exits", KELVO_MODULE_EXITS_VST3, { "--fs=96000" }, 2, "", "KelvoCli завершён изнутри вызовом exit(0)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = probeAnswering (c.bundle, c.options);
        EXPECT_EQ (r.status, c.status) << r.err;
        EXPECT_EQ (r.out, c.answer);
        EXPECT_NE (r.err.find (c.printed), std::string::npos) << r.err;
    }
}

TEST (ProbeCommand, ACommandLineItDoesNotTakeIsRefusedBeforeTheModuleIsOpened)
{
    const struct
    {
        std::vector<std::string> options;
        std::string line;  // on standard error
    } cases[] {
        { { "--fs=0" }, "неверная частота дискретизации: --fs=0" },
        { { "--fs=-48000" }, "неверная частота дискретизации: --fs=-48000" },
        { { "--fs=loud" }, "неверная частота дискретизации: --fs=loud" },
        { { "--fs=1e999" }, "неверная частота дискретизации: --fs=1e999" },
        { { "--fs=" }, "неверная частота дискретизации: --fs=" },
        { { "--block=0" }, "неверный размер блока: --block=0" },
        { { "--block=1.5" }, "неверный размер блока: --block=1.5" },
        { { "--block=2097152" }, "неверный размер блока: --block=2097152" },
        { { "--answer-fd=-1" }, "неверный дескриптор ответа: --answer-fd=-1" },
        { { "--answer-fd=x" }, "неверный дескриптор ответа: --answer-fd=x" },
        { { "--answer-fd=9" }, "нет дескриптора ответа: 9" },
        { { "--parent=0" }, "неверный номер процесса: --parent=0" },
        { { "--limit-ms=0" }, "неверный предел времени: --limit-ms=0" },
        { { "--limit-ms=1s" }, "неверный предел времени: --limit-ms=1s" },
        { { "--out=x.json" }, "неизвестный аргумент: --out=x.json" },
        { { "--fs" }, "неизвестный аргумент: --fs" },
        { { "second.vst3" }, "неизвестный аргумент: second.vst3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        std::vector<std::string> args { "probe", KELVO_QUIRK_PRINTS_VST3 };
        args.insert (args.end(), c.options.begin(), c.options.end());
        const auto r = kelvo::test::runCli (args, {}, 120.0);
        EXPECT_EQ (r.status, 1);
        EXPECT_EQ (r.err, c.line + "\n");  // nothing of the module's: it was never loaded
        EXPECT_EQ (r.out, "");
    }
}

TEST (ProbeCommand, AProbeWhoseAskerIsGoneEndsAndNeverOpensTheModule)
{
    // The hanging module would hold the probe for good: only the asker's end ends it. Copies
    // of their own, so that the processes looked for are this test's.
    kelvo::test::TempFolder temp ("kelvo-probe-asker");
    ASSERT_TRUE (temp.made());

    // Named as its asker, a process that is not its parent: gone before the probe began.
    const std::string early = copyOf (KELVO_MODULE_HANGS_VST3, temp, "Asker Gone Early");
    const auto r = kelvo::test::runCli ({ "probe", early, "--parent=1" }, {}, 120.0);
    EXPECT_EQ (r.status, 1) << r.err;
    EXPECT_EQ (r.out, "");

    // Asked by a shell that is killed while the module holds the probe.
    const std::string held = copyOf (KELVO_MODULE_HANGS_VST3, temp, "Asker Killed");
    kelvo::test::BackgroundProcess asker ({ "/bin/sh", "-c", "\"$0\" probe \"$1\" --parent=$$ & wait", kelvo::test::cliPath(), held },
                                          temp.folder);
    ASSERT_TRUE (asker.started());
    // The probe's own command line (the shell's names the bundle, not "probe" before it).
    const std::string probeLine = "probe " + held;
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (probeLine));
    EXPECT_EQ (asker.kill (SIGKILL), 128 + SIGKILL);
    const bool ended = kelvo::test::waitUntilNoProcessNaming (probeLine);
    EXPECT_TRUE (ended) << "the probe outlived the process that asked for it";
    for (const int straggler : kelvo::test::processesNaming (probeLine))
        ::kill (straggler, SIGKILL);
}

TEST (ProbeCommand, AProbeEndsByItsOwnTimeLimitWhateverTheModuleDoes)
{
    kelvo::test::TempFolder temp ("kelvo-probe-limit");
    ASSERT_TRUE (temp.made());
    const std::string hangs = copyOf (KELVO_MODULE_HANGS_VST3, temp, "Held Past Its Limit");

    // The test's own guard is far beyond the probe's limit: the probe ends itself, killed,
    // with no answer.
    const auto r = probeAnswering (hangs, { "--limit-ms=300" });
    EXPECT_EQ (r.status, 128 + SIGKILL) << r.err;
    EXPECT_EQ (r.out, "");
    EXPECT_FALSE (kelvo::test::anyProcessNaming (hangs));
}
