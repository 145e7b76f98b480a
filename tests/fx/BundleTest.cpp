// "Quorvex Kelvo FX" as a host sees it: the built bundle, loaded by KelvoCli itself (a host
// built on the framework) and by the framework's hosting in this process.

#include "RunProcess.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using kelvo::test::runProcess;

namespace
{
    const juce::File kBundle (KELVO_KELVOFX_VST3);

    /** KelvoCli run with KELVO_DEV_ARGS set for the plug-in it hosts. */
    kelvo::test::ProcessResult runWithDevArgs (const std::string& devArgs, std::vector<std::string> args)
    {
        args.insert (args.begin(), { "/usr/bin/env", "KELVO_DEV_ARGS=" + devArgs, kelvo::test::cliPath() });
        return runProcess (args);
    }

    juce::var readJson (const juce::File& file)
    {
        return juce::JSON::parse (file.loadFileAsString());
    }

    /** "id:verdict" of every check of a check document, in order. */
    juce::String verdicts (const juce::var& doc)
    {
        juce::StringArray list;
        if (const auto* checks = doc["checks"].getArray())
            for (const auto& check : *checks)
                list.add (check["id"].toString() + ":" + check["verdict"].toString());
        return list.joinIntoString (" ");
    }
}

TEST (Bundle, HoldsThePlugInAndAnExecutableKelvoCliBesideIt)
{
    const juce::File folder = kBundle.getChildFile ("Contents/x86_64-linux");
    EXPECT_TRUE (folder.getChildFile ("Quorvex Kelvo FX.so").existsAsFile()) << folder.getFullPathName();

    const juce::File tool = folder.getChildFile ("KelvoCli");
    struct stat info {};
    ASSERT_EQ (::stat (tool.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0755u);
    EXPECT_TRUE (tool.hasIdenticalContentTo (juce::File (kelvo::test::cliPath())));
}

TEST (Bundle, TheFrameworksHostingSeesItsIdentity)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    ASSERT_TRUE (format.fileMightContainThisPluginType (kBundle.getFullPathName()));
    format.findAllTypesForFile (types, kBundle.getFullPathName());
    ASSERT_EQ (types.size(), 1);

    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Quorvex Kelvo FX");
    EXPECT_EQ (d.manufacturerName, "Quorvex");
    EXPECT_EQ (d.version, "1.0.2");
    EXPECT_EQ (d.category, "Fx");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (Bundle, KelvoCliMeasuresTheGainModelThroughThePlugIn)
{
    kelvo::test::TempFolder temp;
    const std::string out = temp.path ("tones.json");
    const auto r = runWithDevArgs ("--a=ref#0", { "measure", kBundle.getFullPathName().toStdString(), "--only=tones", "--out=" + out });
    ASSERT_EQ (r.status, 0) << r.err;

    const auto doc = readJson (juce::File (out));
    EXPECT_EQ (doc["plugin"].toString(), "Quorvex Kelvo FX");
    const auto* tones = doc["tones"].getArray();
    ASSERT_NE (tones, nullptr);
    ASSERT_FALSE (tones->isEmpty());
    // Closed form: 20 log10 (0.5011872336) = -6.0000 dB at every frequency.
    for (const auto& tone : *tones)
        EXPECT_NEAR ((double) tone["gain_db"], -6.0, 0.005) << (double) tone["freq"];
}

TEST (Bundle, KelvoCliGivenThePlugInWhoseDeveloperArgumentsNameItMeasuresItWithoutNesting)
{
    // Inside KelvoCli the plug-in refuses the slot naming its own bundle (and, were the
    // arguments applied again by every instance, would otherwise nest until the stack ends);
    // the gain model beside it plays.
    kelvo::test::TempFolder temp;
    const std::string out = temp.path ("tones.json");
    const std::string bundle = kBundle.getFullPathName().toStdString();
    const auto r = runWithDevArgs ("--a=" + bundle + "|--a=ref#0", { "measure", bundle, "--only=tones", "--out=" + out });
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_NE (r.err.find ("KelvoFx: слот A1 не открыт: это сам Quorvex Kelvo FX"), std::string::npos) << r.err;

    const auto doc = readJson (juce::File (out));
    const auto* tones = doc["tones"].getArray();
    ASSERT_NE (tones, nullptr);
    ASSERT_FALSE (tones->isEmpty());
    for (const auto& tone : *tones)
        EXPECT_NEAR ((double) tone["gain_db"], -6.0, 0.005) << (double) tone["freq"];
}

TEST (Bundle, TheDelayModelMeasures64SamplesLateWithNoneReported)
{
    kelvo::test::TempFolder temp;
    const std::string out = temp.path ("sweep.json");
    const auto r = runWithDevArgs ("--a=ref#4", { "measure", kBundle.getFullPathName().toStdString(), "--only=sweep", "--fast", "--out=" + out });
    ASSERT_EQ (r.status, 0) << r.err;

    const auto sweep = readJson (juce::File (out))["sweep"];
    EXPECT_NEAR ((double) sweep["latency_measured"], 64.0, 0.01);
    EXPECT_EQ ((int) sweep["latency_reported"], 0);
}

TEST (Bundle, KelvoCliCheckPassesTheChecksTheModelsPassAllocationIncluded)
{
    // Every model through the plug-in gets the verdicts the model gets on its own; the
    // allocation check runs the plug-in's audio path through the framework's VST3 wrapper.
    const std::string expectedAlloc = KELVO_COUNTS_ALLOCATIONS ? "alloc:pass" : "alloc:unknown";
    kelvo::test::TempFolder temp;
    for (int n = 0; n < 7; ++n)
    {
        SCOPED_TRACE (n);
        const std::string viaPlugin = temp.path ("plugin-" + std::to_string (n) + ".json");
        const std::string direct = temp.path ("model-" + std::to_string (n) + ".json");

        const auto p = runWithDevArgs ("--a=ref#" + std::to_string (n), { "check", kBundle.getFullPathName().toStdString(), "--out=" + viaPlugin });
        const auto m = kelvo::test::runCli ({ "check", "ref#" + std::to_string (n), "--out=" + direct });
        ASSERT_EQ (m.status, 0) << m.err;
        EXPECT_EQ (p.status, 0) << p.out << p.err;

        const juce::String plugin = verdicts (readJson (juce::File (viaPlugin)));
        EXPECT_EQ (plugin, verdicts (readJson (juce::File (direct))));
        EXPECT_TRUE (plugin.contains (expectedAlloc)) << plugin;
    }
}

TEST (Bundle, TheHeadlessScannerOfAThirdPartyHostLoadsIt)
{
    // A host that is not built on the framework loads the module, reads its factory and
    // classes, and reports what a DAW would list.
    KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER();
    const juce::File scanner ("/usr/lib/ardour7/ardour-vst3-scanner");
    if (! scanner.existsAsFile())
        GTEST_SKIP() << scanner.getFullPathName() << " is not installed (Debian's ardour provides it)";

    kelvo::test::TempFolder cache;  // the scanner writes its cache file there
    const auto r = runProcess ({ "/usr/bin/env", "LD_LIBRARY_PATH=/usr/lib/ardour7", "XDG_CACHE_HOME=" + cache.path ("cache"),
                                 scanner.getFullPathName().toStdString(), "-v", kBundle.getFullPathName().toStdString() });
    EXPECT_EQ (r.status, 0) << r.out << r.err;

    const std::string all = r.out + r.err;
    EXPECT_NE (all.find ("Found Plugin: Quorvex Kelvo FX"), std::string::npos) << all;
    // The class id carries the manufacturer code "Qvrx" and the plug-in code "KvFx" (in hex).
    const std::string info = "<VST3Info uid=\"ABCDEF019182FAEB517672784B764678\" name=\"Quorvex Kelvo FX\" vendor=\"Quorvex\" "
                             "category=\"Fx\" version=\"1.0.2\"";
    EXPECT_NE (all.find (info), std::string::npos) << all;
    EXPECT_NE (all.find ("n_inputs=\"2\" n_outputs=\"2\" n_aux_inputs=\"0\" n_aux_outputs=\"0\" n_midi_inputs=\"0\" n_midi_outputs=\"0\""),
               std::string::npos) << all;
}
