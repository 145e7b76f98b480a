// "Quorvex Kelvo FX" inside a real DAW: Debian's Ardour 7, run headless with its dummy audio
// backend. A session at 44.1 kHz (the plug-in's instances are made at 48 kHz and 512-sample
// blocks before the host prepares them; the dummy backend plays 1024-sample blocks) gets a
// stereo track with the plug-in, whose chain comes from KELVO_DEV_ARGS; the backend's "Sine
// Wave" device plays a -18 dBFS sine into both channels. A Lua script reads both channels'
// levels after the plug-in, saves the session and closes it; a second run, without
// KELVO_DEV_ARGS, loads the saved session and reads them again.
//
// Each run is a separate Ardour process with a private HOME in a temporary folder (the
// plug-in scanned into its cache there, as Ardour lists only what its scanner cached),
// bounded in time and without a display. The test skips, saying so, when Ardour is missing.

#include "RunProcess.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

using kelvo::test::runProcess;

namespace
{
    const juce::File kBundle (KELVO_KELVOFX_VST3);
    const juce::File kArdourLua ("/usr/bin/ardour7-lua");
    const juce::File kNewSession ("/usr/bin/ardour7-new_session");
    const juce::File kScanner ("/usr/lib/ardour7/ardour-vst3-scanner");

    constexpr double kSineDb = -18.0;       // the dummy backend's "Sine Wave" inputs
    constexpr double kGainModelDb = -6.0;   // reference model 0, also the KelvoRef fixtures' default
    constexpr double kToleranceDb = 0.05;   // the peak meter of a steady sine
    const char* const kRunSeconds = "120";  // each Ardour run, after which it is killed

    bool ardourInstalled()
    {
        return kArdourLua.existsAsFile() && kNewSession.existsAsFile() && kScanner.existsAsFile();
    }

    /** The Lua script of one run. Building, it adds the track "Kelvo" with the plug-in and
        saves the session; reloading, it finds the track. Either way it prints the plug-in's
        name and both channels' peak levels after the plug-in as "kelvo-..." lines. The
        script drops its references before it closes the session, so that nothing of the
        session is left for the interpreter to delete after the engine is gone. */
    juce::String luaScript (const juce::File& sessionFolder, bool build)
    {
        juce::String lua;
        lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
            << "AudioEngine:set_device_name (\"Sine Wave\")\n"
            << "if not load_session (\"" << sessionFolder.getFullPathName() << "\", \"kelvo\") then\n"
            << "  print (\"kelvo-error session did not load\")\n"
            << "  return\n"
            << "end\n";

        if (build)
            lua << "tracks = Session:new_audio_track (2, 2, nil, 1, \"Kelvo\", ARDOUR.PresentationInfo.max_order,\n"
                << "                                  ARDOUR.TrackMode.Normal, true, false)\n"
                << "route = tracks:front()\n"
                << "plugin = ARDOUR.LuaAPI.new_plugin (Session, \"Quorvex Kelvo FX\", ARDOUR.PluginType.VST3, \"\")\n"
                << "if plugin:isnil() then print (\"kelvo-error the plug-in is not listed\") else\n"
                << "  route:add_processor_by_index (plugin, 0, nil, true)\n"
                << "end\n"
                << "route:to_track():monitoring_control():set_value (ARDOUR.MonitorChoice.MonitorInput,\n"
                << "                                                 PBD.GroupControlDisposition.NoGroup)\n"
                << "route:set_meter_point (ARDOUR.MeterPoint.MeterPostFader)\n";
        else
            lua << "route = Session:route_by_name (\"Kelvo\")\n";

        lua << "if not route:isnil() then\n"
            << "  if not route:nth_plugin (0):isnil() then print (\"kelvo-plugin \" .. route:nth_plugin (0):display_name()) end\n"
            << "  ARDOUR.LuaAPI.usleep (1500000)\n"
            << "  for ch = 0, 1 do\n"
            << "    print (string.format (\"kelvo-level %d %.4f\", ch, route:peak_meter():meter_level (ch, ARDOUR.MeterType.MeterPeak)))\n"
            << "  end\n"
            << "end\n";

        if (build)
            lua << "Session:save_state (\"\", false, false, false, false, false)\n";

        lua << "tracks = nil; route = nil; plugin = nil\n"
            << "collectgarbage()\n"
            << "close_session()\n"
            << "print (\"kelvo-closed\")\n";
        return lua;
    }

    /** What one Ardour run printed about the plug-in. */
    struct Heard
    {
        juce::String plugin;
        std::vector<double> levels;  // dBFS per channel
        bool closed = false;
        juce::String output;         // everything, for the failure message
    };

    Heard parse (const kelvo::test::ProcessResult& r)
    {
        Heard heard;
        heard.output = juce::String (r.out + r.err).getLastCharacters (4000);
        for (const auto& line : juce::StringArray::fromLines (juce::String (r.out)))
        {
            if (line.startsWith ("kelvo-plugin "))
                heard.plugin = line.fromFirstOccurrenceOf (" ", false, false);
            else if (line.startsWith ("kelvo-level "))
                heard.levels.push_back (line.fromLastOccurrenceOf (" ", false, false).getDoubleValue());
            else if (line == "kelvo-closed")
                heard.closed = true;
        }
        return heard;
    }

    /** A private HOME with the plug-in installed and scanned, and a new 44.1 kHz session. */
    class ArdourSession
    {
    public:
        ArdourSession()
        {
            home = temp.folder.getChildFile ("home");
            session = temp.folder.getChildFile ("session");
            const juce::File installed = home.getChildFile (".vst3");
            ready = installed.createDirectory().wasOk()
                 // Copied with its times: Ardour takes the cache only when the module is older.
                 && runProcess ({ "/bin/cp", "-a", kBundle.getFullPathName().toStdString(),
                                  installed.getFullPathName().toStdString() }).status == 0
                 && run ({ "LD_LIBRARY_PATH=/usr/lib/ardour7", kScanner.getFullPathName().toStdString(),
                           installed.getChildFile (kBundle.getFileName()).getFullPathName().toStdString() }).status == 0
                 && run ({ kNewSession.getFullPathName().toStdString(), "-s", "44100",
                           session.getFullPathName().toStdString(), "kelvo" }).status == 0;
        }

        /** One Ardour run of the script; `devArgs` set as KELVO_DEV_ARGS when not empty. */
        Heard play (bool build, const std::string& devArgs)
        {
            const juce::File script = temp.folder.getChildFile (build ? "build.lua" : "reload.lua");
            script.replaceWithText (luaScript (session, build));
            std::vector<std::string> command;
            if (! devArgs.empty())
                command.push_back ("KELVO_DEV_ARGS=" + devArgs);
            command.push_back (kArdourLua.getFullPathName().toStdString());
            command.push_back (script.getFullPathName().toStdString());
            return parse (run (command));
        }

        kelvo::test::TempFolder temp { "kelvo-ardour" };
        juce::File home, session;
        bool ready = false;

    private:
        /** `command` under a time limit, with this HOME, no display and no developer arguments
            unless the command sets them. */
        kelvo::test::ProcessResult run (std::vector<std::string> command)
        {
            const std::string h = home.getFullPathName().toStdString();
            std::vector<std::string> argv { "/usr/bin/timeout", "-k", "10", kRunSeconds, "/usr/bin/env",
                                            "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "KELVO_DEV_ARGS",
                                            "HOME=" + h, "XDG_CONFIG_HOME=" + h + "/.config",
                                            "XDG_CACHE_HOME=" + h + "/.cache", "XDG_DATA_HOME=" + h + "/.local/share" };
            argv.insert (argv.end(), command.begin(), command.end());
            return runProcess (argv);
        }
    };

    /** Builds the session with `devArgs`, then reloads it: both times the plug-in plays
        `expectedDb` on both channels. */
    void expectBothChannelsBeforeAndAfterReload (const std::string& devArgs, double expectedDb)
    {
        ArdourSession ardour;
        ASSERT_TRUE (ardour.ready) << "could not set up Ardour's HOME and session in " << ardour.temp.folder.getFullPathName();

        for (const bool build : { true, false })
        {
            SCOPED_TRACE (build ? "built with KELVO_DEV_ARGS" : "reloaded from the saved session");
            const Heard heard = ardour.play (build, devArgs);
            EXPECT_EQ (heard.plugin, "Quorvex Kelvo FX") << heard.output;
            ASSERT_EQ (heard.levels.size(), 2u) << heard.output;
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (heard.levels[(size_t) ch], expectedDb, kToleranceDb) << "channel " << ch << "\n" << heard.output;
            EXPECT_TRUE (heard.closed) << "Ardour did not close the session\n" << heard.output;
        }
    }
}

#define KELVO_REQUIRE_ARDOUR()                                                                      \
    KELVO_REQUIRE_BUNDLE_WITHOUT_SANITIZER();                                                       \
    if (! ardourInstalled())                                                                        \
        GTEST_SKIP() << "Ardour 7 is not installed (Debian's ardour provides ardour7-lua, "          \
                        "ardour7-new_session and the VST3 scanner)"

TEST (ArdourSession, ReferenceModelsPlayOnBothChannelsAndComeBackAfterReload)
{
    KELVO_REQUIRE_ARDOUR();
    expectBothChannelsBeforeAndAfterReload ("--a=ref#0", kSineDb + kGainModelDb);
}

TEST (ArdourSession, AHostedMonoPlugInPlaysDualMonoAndComesBackAfterReload)
{
    // The mono fixture plays the gain model on each channel, then the built-in gain model.
    KELVO_REQUIRE_ARDOUR();
    expectBothChannelsBeforeAndAfterReload (std::string ("--a=") + KELVO_REF_MONO_VST3 + "|--a=ref#0",
                                            kSineDb + 2.0 * kGainModelDb);
}

TEST (ArdourSession, AThirdPartyMonoPlugInPlaysDualMonoAndComesBackAfterReload)
{
    // ZamEQ2 is flat at its defaults.
    KELVO_REQUIRE_ARDOUR();
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamEq2);
    expectBothChannelsBeforeAndAfterReload ("--a=" + kelvo::test::plugins::kZamEq2 + "|--a=ref#0", kSineDb + kGainModelDb);
}
