// Plug-in modules that crash, end the process or never return while they are opened, or
// only at some sample rate or block size, named in "Quorvex Kelvo FX"'s chain by a project that
// a host reopens, and by the developer arguments of the plug-in hosted in KelvoCli. The host (a
// child of the test, so that its end is seen) goes on: the plug-in tried each module in
// KelvoCli first, at the host's own settings and again when they change, refused the broken
// ones, plays the rest of the chain, saves the project with every slot, and unloads at once.
// A host killed while a module is tried leaves no probe behind, and the next one clears its
// work folder.

#include "BackgroundProcess.h"
#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "RunProcess.h"
#include "RunningProcesses.h"
#include "TempFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    const juce::File kBundle (KELVO_KELVOFX_VST3);

    struct Broken
    {
        std::string bundle;
        std::string reason;  // after "слот A<n> не открыт: "
    };

    const std::vector<Broken> kBroken {
        { KELVO_MODULE_CRASHES_VST3, "модуль падает при открытии (проверено в отдельном процессе)" },
        { KELVO_MODULE_EXITS_VST3, "модуль завершает процесс при открытии (проверено в отдельном процессе)" },
        { KELVO_MODULE_QUITS_VST3, "модуль завершает процесс при открытии (проверено в отдельном процессе)" },
        { KELVO_MODULE_ABORTS_VST3, "модуль завершает процесс при открытии (проверено в отдельном процессе)" },
    };

    bool contains (const std::string& text, const std::string& part) { return text.find (part) != std::string::npos; }
}

TEST (BrokenModules, AHostReopeningAProjectThatNamesThemGoesOnAndKeepsEverySlot)
{
    const kelvo::test::DeliberateCrashes deliberate;
    std::vector<std::string> command { KELVO_PROJECT_HOST, kBundle.getFullPathName().toStdString() };
    for (const auto& broken : kBroken)
        command.push_back (broken.bundle);
    command.push_back (KELVO_MODULE_HANGS_VST3);  // given up after the plug-in's limit, 10 s

    const auto r = kelvo::test::runProcess (command, {}, 300.0);
    std::printf ("the host reopened a project naming %d broken modules: status %d in %.1f s\n", (int) command.size() - 2,
                 r.status, r.seconds);
    EXPECT_EQ (r.status, 0) << r.out << r.err;
    EXPECT_TRUE (contains (r.out, "kelvo-host heard 0.501")) << r.out;  // the gain model after them
    EXPECT_TRUE (contains (r.out, "kelvo-host kept 5\n")) << r.out;
    EXPECT_TRUE (contains (r.out, "kelvo-host unloaded\n")) << r.out;
    for (size_t i = 0; i < kBroken.size(); ++i)
        EXPECT_TRUE (contains (r.err, "KelvoFx: слот A" + std::to_string (i + 1) + " не открыт: " + kBroken[i].reason)) << r.err;
    EXPECT_TRUE (contains (r.err, "KelvoFx: слот A5 не открыт: модуль не открылся за 10 с (проверено в отдельном процессе)")) << r.err;
}

TEST (BrokenModules, KelvoCliHostingThePlugInWhoseDeveloperArgumentsNameThemMeasuresTheRest)
{
    const kelvo::test::DeliberateCrashes deliberate;
    kelvo::test::TempFolder temp ("kelvo-broken-modules");
    const juce::File out = temp.folder.getChildFile ("hosted.json");

    std::string devArgs;
    for (const auto& broken : kBroken)
        devArgs += "--a=" + broken.bundle + "|";
    devArgs += "--a=ref#0";

    const auto r = kelvo::test::runProcess ({ "/usr/bin/env", "KELVO_DEV_ARGS=" + devArgs, kelvo::test::cliPath(), "measure",
                                              kBundle.getFullPathName().toStdString(), "--only=tones",
                                              "--out=" + out.getFullPathName().toStdString() },
                                            {}, 300.0);
    EXPECT_EQ (r.status, 0) << r.err;
    EXPECT_TRUE (out.existsAsFile()) << r.err;
    EXPECT_TRUE (juce::JSON::parse (out.loadFileAsString()).isObject());
    for (size_t i = 0; i < kBroken.size(); ++i)
        EXPECT_TRUE (contains (r.err, "KelvoFx: слот A" + std::to_string (i + 1) + " не открыт: " + kBroken[i].reason)) << r.err;
}

namespace
{
    const std::string kCrashesWhenOpened = "модуль падает при открытии (проверено в отдельном процессе)";
}

TEST (BrokenModules, AHostAtItsOwnRateAndBlockSizeRefusesTheModulesThatCrashThereAndPlaysTheRest)
{
    const kelvo::test::DeliberateCrashes deliberate;
    // At 96 kHz and 64 samples: two modules that crash only there, one that prints around
    // the probe's answer and plays (at half gain), one that prints the answer and crashes.
    const auto r = kelvo::test::runProcess ({ KELVO_PROJECT_HOST, "--rate=96000", "--block=64", "--gain=0.5",
                                              kBundle.getFullPathName().toStdString(), KELVO_QUIRK_CRASHES_AT_96K_VST3,
                                              KELVO_QUIRK_CRASHES_AT_BLOCK_64_VST3, KELVO_QUIRK_PRINTS_VST3,
                                              KELVO_QUIRK_FORGES_ANSWER_VST3 },
                                            {}, 300.0);
    EXPECT_EQ (r.status, 0) << r.out << r.err;  // heard the chain as expected, and lived
    EXPECT_TRUE (contains (r.out, "kelvo-host kept 4\n")) << r.out;
    EXPECT_TRUE (contains (r.out, "kelvo-host unloaded\n")) << r.out;
    for (const char* slot : { "A1", "A2", "A4" })
        EXPECT_TRUE (contains (r.err, std::string ("KelvoFx: слот ") + slot + " не открыт: " + kCrashesWhenOpened)) << slot << "\n" << r.err;
    EXPECT_FALSE (contains (r.err, "слот A3 не открыт")) << r.err;
    // What the modules printed while they were tried, marked as such.
    EXPECT_TRUE (contains (r.err, "KelvoFx: проверка KelvoQuirkPrints.vst3: quirky module loaded")) << r.err;
}

TEST (BrokenModules, AHostThatMovesToAnotherRateHasItsModulesTriedThereBeforeTheyPlayAtIt)
{
    const kelvo::test::DeliberateCrashes deliberate;
    // At 48 kHz the module opens and plays; at 96 kHz it would crash the host as it is
    // prepared. The host releases and prepares the plug-in again at 96 kHz.
    const auto r = kelvo::test::runProcess ({ KELVO_PROJECT_HOST, "--rate=48000", "--block=512", "--then=96000:512",
                                              "--gain=0.5", "--then-gain=1", kBundle.getFullPathName().toStdString(),
                                              KELVO_QUIRK_CRASHES_AT_96K_VST3 },
                                            {}, 300.0);
    EXPECT_EQ (r.status, 0) << r.out << r.err;
    EXPECT_TRUE (contains (r.out, "kelvo-host heard 0.250")) << r.out;
    EXPECT_TRUE (contains (r.out, "kelvo-host heard again 0.501")) << r.out;
    EXPECT_TRUE (contains (r.out, "kelvo-host kept 1\n")) << r.out;
    EXPECT_TRUE (contains (r.err, "KelvoFx: слот A1 не открыт: " + kCrashesWhenOpened)) << r.err;
}

TEST (BrokenModules, AHostKilledWhileAModuleIsTriedLeavesNoProbeAndTheNextOneClearsItsWorkFolder)
{
    const kelvo::test::DeliberateCrashes deliberate;
    kelvo::test::TempFolder temp ("kelvo-killed-host");
    ASSERT_TRUE (temp.made());
    // The hosts' temporary folder, and a module only this test's probe names.
    const juce::File tmp = temp.folder.getChildFile ("tmp");
    ASSERT_TRUE (tmp.createDirectory());
    const juce::File hangs = kelvo::test::bundleCopy (juce::File (KELVO_MODULE_HANGS_VST3), temp.folder, "Held When Killed");
    const std::string probeLine = "probe " + hangs.getFullPathName().toStdString();
    const juce::File workRoot = tmp.getChildFile ("QuorvexKelvo-" + juce::String ((int) ::geteuid()));

    // A measurement at once (the developer arguments), so that the host has its work folder;
    // then the project naming the module that never returns, which the host waits for.
    kelvo::test::BackgroundProcess host ({ "/usr/bin/env", "TMPDIR=" + tmp.getFullPathName().toStdString(),
                                           "KELVO_DEV_ARGS=--a=ref#0|--measure", KELVO_PROJECT_HOST,
                                           kBundle.getFullPathName().toStdString(), hangs.getFullPathName().toStdString() },
                                         temp.folder);
    ASSERT_TRUE (host.started());
    const juce::String hostFolder = "instance-" + juce::String ((int) host.pid()) + "-";
    const auto hostFolderMade = [&]
    {
        for (const auto& entry : juce::RangedDirectoryIterator (workRoot, false, hostFolder + "*", juce::File::findDirectories))
            return entry.getFile().isDirectory();
        return false;
    };
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (probeLine)) << host.err();
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! hostFolderMade() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (5);
    ASSERT_TRUE (hostFolderMade()) << host.err();

    // Killed as a crashing or killed DAW ends: the probe goes with it, well before its own
    // limit (the plug-in's 10 s and more) could end it.
    EXPECT_EQ (host.kill (SIGKILL), 128 + SIGKILL);
    EXPECT_TRUE (kelvo::test::waitUntilNoProcessNaming (probeLine, 8000)) << "the probe outlived its host";
    for (const int straggler : kelvo::test::processesNaming (probeLine))
        ::kill (straggler, SIGKILL);
    EXPECT_TRUE (hostFolderMade()) << "nothing removes a killed host's folder at once";

    // The next host's plug-in clears the folder its killed predecessor left.
    const auto next = kelvo::test::runProcess ({ "/usr/bin/env", "TMPDIR=" + tmp.getFullPathName().toStdString(),
                                                 KELVO_PROJECT_HOST, kBundle.getFullPathName().toStdString(),
                                                 KELVO_REF_VST3, "--gain=0.501187" },
                                               {}, 300.0);
    EXPECT_EQ (next.status, 0) << next.out << next.err;
    EXPECT_FALSE (hostFolderMade());
}
