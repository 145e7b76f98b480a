// Plug-in modules that crash, end the process or never return while they are opened, named
// in "Quorvex Kelvo FX"'s chain by a project that a host reopens, and by the developer
// arguments of the plug-in hosted in KelvoCli. The host (a child of the test, so that its end
// is seen) goes on: the plug-in tried each module in KelvoCli first, refused the broken ones,
// plays the rest of the chain, saves the project with every slot, and unloads at once.

#include "RunProcess.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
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
    KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER();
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
    KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER();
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
