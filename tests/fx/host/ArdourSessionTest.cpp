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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using kelvo::test::runProcess;

namespace
{
    const juce::File kBundle (KELVO_KELVOFX_VST3);
    const juce::File kArdourLua ("/usr/bin/ardour7-lua");
    const juce::File kNewSession ("/usr/bin/ardour7-new_session");
    const juce::File kScanner ("/usr/lib/ardour7/ardour-vst3-scanner");
    const juce::File kExport ("/usr/bin/ardour7-export");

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
                 && scan (installed.getChildFile (kBundle.getFileName()))
                 && run ({ kNewSession.getFullPathName().toStdString(), "-s", "44100",
                           session.getFullPathName().toStdString(), "kelvo" }).status == 0;
        }

        /** Runs Ardour's VST3 scanner on `bundle` with this HOME: Ardour lists only what it cached. */
        bool scan (const juce::File& bundle)
        {
            return run ({ "LD_LIBRARY_PATH=/usr/lib/ardour7", kScanner.getFullPathName().toStdString(),
                          bundle.getFullPathName().toStdString() }).status == 0;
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

        /** One Ardour run of `lua`, with KELVO_DEV_ARGS set to `devArgs` when not empty. */
        kelvo::test::ProcessResult runLua (const juce::String& lua, const std::string& devArgs)
        {
            const juce::File script = temp.folder.getChildFile ("script.lua");
            script.replaceWithText (lua);
            std::vector<std::string> command;
            if (! devArgs.empty())
                command.push_back ("KELVO_DEV_ARGS=" + devArgs);
            command.push_back (kArdourLua.getFullPathName().toStdString());
            command.push_back (script.getFullPathName().toStdString());
            return run (command);
        }

        /** The offline export of the session's snapshot `snapshot` as a float WAV file. */
        kelvo::test::ProcessResult exportSnapshot (const juce::String& snapshot, const juce::File& wav)
        {
            return run ({ kExport.getFullPathName().toStdString(), "-b", "float", "-o", wav.getFullPathName().toStdString(),
                          session.getFullPathName().toStdString(), snapshot.toStdString() });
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

namespace
{
    /** The first channel of a WAV file of 32-bit float samples (what ardour7-export -b float
        writes); empty when the file is not that. */
    std::vector<float> firstChannelOf (const juce::File& wav)
    {
        juce::MemoryBlock bytes;
        if (! wav.loadFileAsData (bytes) || bytes.getSize() < 12)
            return {};
        const auto* data = static_cast<const uint8_t*> (bytes.getData());
        const auto u32 = [&] (size_t at) { return (uint32_t) data[at] | (uint32_t) data[at + 1] << 8
                                                 | (uint32_t) data[at + 2] << 16 | (uint32_t) data[at + 3] << 24; };
        const auto u16 = [&] (size_t at) { return (uint32_t) data[at] | (uint32_t) data[at + 1] << 8; };
        if (std::memcmp (data, "RIFF", 4) != 0 || std::memcmp (data + 8, "WAVE", 4) != 0)
            return {};

        uint32_t channels = 0, bits = 0, format = 0;
        for (size_t at = 12; at + 8 <= bytes.getSize();)
        {
            const uint32_t size = u32 (at + 4);
            const size_t body = at + 8;
            if (body + size > bytes.getSize())
                break;
            if (std::memcmp (data + at, "fmt ", 4) == 0 && size >= 16)
            {
                format = u16 (body);
                channels = u16 (body + 2);
                bits = u16 (body + 14);
                if (format == 0xFFFE && size >= 40)
                    format = u16 (body + 24);  // the extensible form's sub-format
            }
            else if (std::memcmp (data + at, "data", 4) == 0 && format == 3 && bits == 32 && channels > 0)
            {
                std::vector<float> samples (size / (4 * channels));
                for (size_t i = 0; i < samples.size(); ++i)
                    std::memcpy (&samples[i], data + body + i * 4 * channels, 4);
                return samples;
            }
            at = body + size + (size & 1);
        }
        return {};
    }

    /** Where the first `count` impulses are: the samples above half the largest magnitude
        (the limiter may lower an impulse, never by half). */
    std::vector<int> impulses (const std::vector<float>& samples, size_t count)
    {
        float top = 0.0f;
        for (float x : samples)
            top = std::max (top, std::abs (x));
        std::vector<int> found;
        for (size_t i = 0; top > 0.0f && i < samples.size() && found.size() < count; ++i)
            if (std::abs (samples[i]) > 0.5f * top)
                found.push_back ((int) i);
        return found;
    }
}

TEST (ArdourSession, AnExportedImpulseLandsOnTheSameSampleThroughTheActiveAndTheBypassedPlugIn)
{
    // The backend's "Impulses" device is recorded onto three stereo tracks: one without the
    // plug-in, one with it playing the limiter (480 samples of look-ahead, reported), one with
    // the same chain bypassed by Ardour. A snapshot per track with the other two muted is
    // exported offline in a fresh Ardour: its compensation must put the impulse on the same
    // sample in all three files.
    KELVO_REQUIRE_ARDOUR();
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZaMaximX2);
    ArdourSession ardour;
    ASSERT_TRUE (ardour.ready) << "could not set up Ardour's HOME and session in " << ardour.temp.folder.getFullPathName();

    const juce::StringArray tracks { "plain", "active", "bypassed" };
    juce::String lua;
    lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
        << "AudioEngine:set_device_name (\"Impulses\")\n"
        << "if not load_session (\"" << ardour.session.getFullPathName() << "\", \"kelvo\") then\n"
        << "  print (\"kelvo-error session did not load\")\n"
        << "  return\n"
        << "end\n"
        << "local names = { \"plain\", \"active\", \"bypassed\" }\n"
        << "for _, name in ipairs (names) do\n"
        << "  local list = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,\n"
        << "                                       ARDOUR.TrackMode.Normal, true, false)\n"
        << "  local route = list:front()\n"
        << "  if name ~= \"plain\" then\n"
        << "    local plugin = ARDOUR.LuaAPI.new_plugin (Session, \"Quorvex Kelvo FX\", ARDOUR.PluginType.VST3, \"\")\n"
        << "    if plugin:isnil() then print (\"kelvo-error the plug-in is not listed\") end\n"
        << "    route:add_processor_by_index (plugin, 0, nil, true)\n"
        << "  end\n"
        // Every track records the same two inputs (new tracks take the next ones by default).
        << "  route:input():disconnect_all (nil)\n"
        << "  route:input():audio (0):connect (\"system:capture_1\")\n"
        << "  route:input():audio (1):connect (\"system:capture_2\")\n"
        << "  route:to_track():rec_enable_control():set_value (1, PBD.GroupControlDisposition.NoGroup)\n"
        << "  list = nil; route = nil\n"
        << "end\n"
        // Ardour's bypass of a plug-in that has a bypass control of its own drives that control.
        << "Session:route_by_name (\"bypassed\"):nth_plugin (0):to_insert():enable (false)\n"
        << "ARDOUR.LuaAPI.usleep (500000)\n"
        << "for _, name in ipairs (names) do\n"
        << "  local route = Session:route_by_name (name)\n"
        << "  local p = route:nth_plugin (0)\n"
        << "  print (string.format (\"kelvo-track %s latency %d plugin %s\", name, route:signal_latency(),\n"
        << "         p:isnil() and \"none\" or (tostring (p:active()) .. \"/\" .. tostring (p:to_insert():enabled()))))\n"
        << "end\n"
        << "Session:maybe_enable_record (false)\n"
        << "Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)\n"
        << "ARDOUR.LuaAPI.usleep (3000000)\n"
        << "Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)\n"
        << "ARDOUR.LuaAPI.usleep (1500000)\n"
        << "for _, name in ipairs (names) do\n"
        << "  Session:route_by_name (name):to_track():rec_enable_control():set_value (0, PBD.GroupControlDisposition.NoGroup)\n"
        << "end\n"
        << "Session:save_state (\"\", false, false, false, false, false)\n"
        << "for _, heard in ipairs (names) do\n"
        << "  for _, name in ipairs (names) do\n"
        << "    Session:route_by_name (name):mute_control():set_value (name == heard and 0 or 1, PBD.GroupControlDisposition.NoGroup)\n"
        << "  end\n"
        << "  ARDOUR.LuaAPI.usleep (500000)\n"  // the engine takes the mutes in its own time
        << "  Session:save_state (\"only-\" .. heard, false, false, false, false, false)\n"
        << "end\n"
        << "collectgarbage()\n"
        << "close_session()\n"
        << "print (\"kelvo-closed\")\n";

    const auto built = ardour.runLua (lua, "--a=" + kelvo::test::plugins::kZaMaximX2);
    const juce::String said = juce::String (built.out + built.err).getLastCharacters (6000);
    ASSERT_TRUE (juce::String (built.out).contains ("kelvo-closed")) << said;
    EXPECT_FALSE (juce::String (built.out).contains ("kelvo-error")) << said;

    std::map<juce::String, std::vector<int>> at;
    for (const auto& track : tracks)
    {
        const juce::File wav = ardour.temp.folder.getChildFile (track + ".wav");
        const auto exported = ardour.exportSnapshot ("only-" + track, wav);
        const auto samples = firstChannelOf (wav);
        ASSERT_FALSE (samples.empty()) << track << ": no export\n"
                                       << juce::String (exported.out + exported.err).getLastCharacters (3000);
        at[track] = impulses (samples, 8);
        juce::String list;
        for (int i : at[track])
            list << " " << i;
        std::printf ("kelvo: the first impulses of \"%s\" at samples%s (of %d)\n", track.toRawUTF8(), list.toRawUTF8(), (int) samples.size());

    }

    EXPECT_EQ (at["plain"].size(), 8u) << said;
    EXPECT_EQ (at["active"], at["plain"]) << said;
    EXPECT_EQ (at["bypassed"], at["plain"]) << said;
}

namespace
{
    /** Five stereo tracks, made one after the other: each gets the plug-in named `plugin` (the
        chain the developer arguments give, when it is this plug-in), then its inputs are
        disconnected and connected to the backend's first two, and it is armed. Ardour's own
        threads meanwhile connect the new tracks and update the session's latencies. Prints each
        track's latency as "kelvo-track <n> latency <samples>" and "kelvo-closed" at the end. */
    juce::String buildThenConnectScript (const juce::File& sessionFolder, const juce::String& plugin)
    {
        juce::String lua;
        lua << "AudioEngine:set_backend (\"None (Dummy)\", \"\", \"\")\n"
            << "AudioEngine:set_device_name (\"Sine Wave\")\n"
            << "if not load_session (\"" << sessionFolder.getFullPathName() << "\", \"kelvo\") then\n"
            << "  print (\"kelvo-error session did not load\")\n"
            << "  return\n"
            << "end\n"
            << "for i = 1, 5 do\n"
            << "  local list = Session:new_audio_track (2, 2, nil, 1, \"t\" .. i, ARDOUR.PresentationInfo.max_order,\n"
            << "                                       ARDOUR.TrackMode.Normal, true, false)\n"
            << "  local route = list:front ()\n"
            << "  local plugin = ARDOUR.LuaAPI.new_plugin (Session, \"" << plugin << "\", ARDOUR.PluginType.VST3, \"\")\n"
            << "  if plugin:isnil () then print (\"kelvo-error the plug-in is not listed\") return end\n"
            << "  route:add_processor_by_index (plugin, 0, nil, true)\n"
            << "  route:input ():disconnect_all (nil)\n"
            << "  route:input ():audio (0):connect (\"system:capture_1\")\n"
            << "  route:input ():audio (1):connect (\"system:capture_2\")\n"
            << "  route:to_track ():rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)\n"
            << "  list = nil; route = nil; plugin = nil\n"
            << "end\n"
            << "ARDOUR.LuaAPI.usleep (500000)\n"
            << "for i = 1, 5 do\n"
            << "  print (string.format (\"kelvo-track %d latency %d\", i, Session:route_by_name (\"t\" .. i):signal_latency ()))\n"
            << "end\n"
            << "collectgarbage ()\n"
            << "close_session ()\n"
            << "print (\"kelvo-closed\")\n";
        return lua;
    }

    /** KELVO_ARDOUR_RUNS, or 50. */
    int runsAsked()
    {
        const char* runs = std::getenv ("KELVO_ARDOUR_RUNS");
        return runs != nullptr && std::atoi (runs) > 0 ? std::atoi (runs) : 50;
    }
}

// On demand, as it takes minutes (50 runs of each case, some 10 minutes; KELVO_ARDOUR_RUNS
// for another count): build/tests/fx_host_tests --gtest_also_run_disabled_tests
// --gtest_filter='*BuildThenConnect*'. Each run is a fresh Ardour process with a fresh
// session; the limiter reports 480 samples, which every track must show. Ardour's own threads
// connect each new track and update the session's latencies while the script connects it
// again. With Ardour hosting the limiter itself the scenario has never crashed; with the
// plug-in hosting it, it must not either. The rate depends on the machine's load: run it on a
// busy machine as well as on a quiet one.
TEST (ArdourSession, DISABLED_BuildThenConnectFiveLimiterTracksNeverCrashesArdour)
{
    KELVO_REQUIRE_ARDOUR();
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZaMaximX2);
    const int runs = runsAsked();

    struct Case
    {
        const char* what;
        juce::String plugin;   // what Ardour's Lua asks for by name
        std::string devArgs;
    };
    const Case cases[] = {
        { "Ardour hosting the limiter", "ZaMaximX2", {} },
        { "the plug-in hosting the limiter", "Quorvex Kelvo FX", "--a=" + kelvo::test::plugins::kZaMaximX2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        int crashes = 0;
        juce::String firstCrash;
        for (int run = 1; run <= runs; ++run)
        {
            ArdourSession ardour;
            ASSERT_TRUE (ardour.ready && ardour.scan (juce::File (kelvo::test::plugins::kZaMaximX2)))
                << "could not set up Ardour's HOME and session in " << ardour.temp.folder.getFullPathName();
            const auto r = ardour.runLua (buildThenConnectScript (ardour.session, c.plugin), c.devArgs);
            const juce::String out (r.out);
            if (! out.contains ("kelvo-closed"))
            {
                ++crashes;
                if (firstCrash.isEmpty())
                    firstCrash << "status " << r.status << "\n" << juce::String (r.out + r.err).getLastCharacters (3000);
            }
            else
            {
                for (int track = 1; track <= 5; ++track)
                    EXPECT_TRUE (out.contains ("kelvo-track " + juce::String (track) + " latency 480")) << out;
            }
            std::printf ("kelvo: %s, run %d of %d: %s\n", c.what, run, runs,
                         out.contains ("kelvo-closed") ? "closed" : ("ended with status " + std::to_string (r.status)).c_str());
            std::fflush (stdout);
        }
        EXPECT_EQ (crashes, 0) << crashes << " of " << runs << " runs did not end normally; the first:\n" << firstCrash;
    }
}
