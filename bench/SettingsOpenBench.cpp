// What opening the plug-in's window costs its message thread for the two settings files of the
// update check and the promo feed: both helpers started as the window starts them, over each
// kind of hostile file in both (tests/support/GeneratedSettings.h), over none, and over the
// costliest file that is still read: a value whose references cost the parser just under its
// bound. Median and worst of 20 opens each, in milliseconds; with --framework, also one read
// of each file by the framework's own properties file (what the window did before), skipping
// the kinds that hold it for ever or overflow its stack.
//   build/bench/settings_open_bench [--framework]
#include "GeneratedSettings.h"
#include "MakerSite.h"
#include "Promo.h"
#include "TempFolder.h"
#include "TextBounds.h"
#include "UpdateChecker.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kOpens = 20;

/** A value just within the parser's reference bound: a long text, then references each
    copying all of it. */
bool writeCostliestRead (const juce::File& file)
{
    const size_t text = 256 * 1024;
    const size_t refs = kelvo::kMaxXmlReferenceCost / (text + 1) - 1;
    return file.getParentDirectory().createDirectory().wasOk()
        && file.replaceWithText (kelvo::test::settingsWithValue (std::string (text, 'x') + kelvo::test::repeated ("&lt;", refs)));
}

/** Opens both helpers over `folder` as the window does; milliseconds until both returned. */
double openOnce (const juce::File& folder)
{
    kelvo::ui::UpdateChecker::Options updateOptions;
    updateOptions.settingsFolder = folder;
    kelvo::ui::Promo::Options promoOptions;
    promoOptions.settingsFolder = folder;
    promoOptions.feedUrl = "http://127.0.0.1:9/promo.json";  // nothing listens: no download
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    kelvo::ui::Promo promo (promoOptions);
    kelvo::ui::UpdateChecker updates (kelvo::ui::kUpdatesAppName, "http://127.0.0.1:9/v.json", updateOptions);
    promo.start();
    updates.start (kelvo::ui::kRunningVersion);
    const double ms = juce::Time::getMillisecondCounterHiRes() - t0;
    promo.waitForThreadToExit (10000);
    updates.waitForThreadToExit (10000);
    return ms;
}

/** One read of `file` by the framework's properties file, in milliseconds. */
double frameworkRead (const juce::File& file)
{
    const double t0 = juce::Time::getMillisecondCounterHiRes();
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    juce::PropertiesFile props (file, options);
    return juce::Time::getMillisecondCounterHiRes() - t0;
}

} // namespace

int main (int argc, char** argv)
{
    const bool framework = argc > 1 && std::strcmp (argv[1], "--framework") == 0;
    juce::ScopedJuceInitialiser_GUI init;
    ::unsetenv ("KELVO_DEV_UPDATE");

    auto kinds = kelvo::test::hostileSettings();
    kinds.insert (kinds.begin(), { "no file", [] (const juce::File&) { return true; } });
    kinds.push_back ({ "the costliest file still read", writeCostliestRead });

    std::printf ("%-40s %10s %10s%s\n", "settings files", "median ms", "worst ms", framework ? "  framework's read ms" : "");
    for (const auto& kind : kinds)
    {
        std::vector<double> ms;
        double before = -1;
        for (int i = 0; i < kOpens; ++i)
        {
            kelvo::test::TempFolder temp;
            const auto updates = temp.folder.getChildFile (juce::String (kelvo::ui::kUpdatesAppName) + ".settings");
            if (! temp.made() || ! kind.write (updates) || ! kind.write (temp.folder.getChildFile ("Quorvex Kelvo.settings")))
            {
                std::fprintf (stderr, "settings_open_bench: could not write %s\n", kind.what);
                return 2;
            }
            if (framework && i == 0 && std::strcmp (kind.what, "a FIFO") != 0 && std::strcmp (kind.what, "nested 50 000 deep") != 0)
                before = frameworkRead (updates);
            ms.push_back (openOnce (temp.folder));
        }
        std::sort (ms.begin(), ms.end());
        std::printf ("%-40s %10.2f %10.2f", kind.what, ms[ms.size() / 2], ms.back());
        if (framework && before >= 0)
            std::printf ("  %19.1f", before);
        else if (framework)
            std::printf ("  %19s", "(held or crashed)");
        std::printf ("\n");
    }
    return 0;
}
