// Real frames of the top bar, the chain and library panel and the status line on OpenGL
// (Mesa's software renderer under Xvfb), drawn by a window of their own from states set up
// here, with results from documents KelvoCli writes during the run. Each picture is written
// beside the test with its hit list (chrome-*.png, chrome-*.json) for people to look at.
#include "DrawingHarness.h"
#include "GeneratedBundles.h"
#include "Palette.h"
#include "Panel.h"
#include "RefSlots.h"
#include "CheckReader.h"
#include "MeasureReader.h"
#include "RunProcess.h"
#include "StatusLine.h"
#include "Tabs.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"
#include "TopBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

namespace kelvo::test
{
namespace
{

/** The parts of the window and the view state they are drawn with, shared between the test
    (message thread) and the frames (render thread). */
struct Chrome
{
    void draw (ui::Frame& f)
    {
        const std::lock_guard<std::mutex> hold (lock);
        ui::drawTop (f, update);
        out = ui::drawPanel (f, panel, rows, library);
        ui::drawStatus (f, status);
    }

    std::mutex lock;
    ui::UpdateNotice update;
    ui::PanelInput panel;
    ui::StatusInput status;
    ui::LibrarySnapshot library;
    ui::LibraryRowCache rows;   // render thread only
    ui::PanelOutput out;        // of the last frame
};

struct Size
{
    int width, height;
    float scale;
};

const Size kEditorSizes[] = { { 1000, 625, 0.78125f }, { 1280, 800, 1.0f }, { 1860, 1160, 1.45f } };

juce::File pictureFolder()
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("chrome-pictures");
    folder.createDirectory();
    return folder;
}

void writePicture (const RenderedFrame& frame, const juce::String& name)
{
    EXPECT_TRUE (writePng (frame.image, pictureFolder().getChildFile (name + ".png")));
    EXPECT_TRUE (pictureFolder().getChildFile (name + ".json").replaceWithText (frameJson (frame)));
}

std::vector<ui::Hit> hitsOf (const RenderedFrame& frame, ui::Act act)
{
    std::vector<ui::Hit> out;
    for (const auto& h : frame.frame.hits)
        if (h.act == act)
            out.push_back (h);
    return out;
}

bool near (juce::Colour c, unsigned rgb, int tolerance)
{
    return std::abs (c.getRed() - (int) ((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs (c.getGreen() - (int) ((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs (c.getBlue() - (int) (rgb & 0xFF)) <= tolerance;
}

/** Pixels near the accent colour inside a logical rectangle. */
int accentPixels (const RenderedFrame& frame, juce::Rectangle<float> logical)
{
    const double k = frame.frame.uiScale * frame.renderScale;
    const auto area = (logical * (float) k).getSmallestIntegerContainer().getIntersection (frame.image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += near (frame.image.getPixelAt (x, y), ui::kAccent, 40) ? 1 : 0;
    return n;
}

juce::Colour pixelAt (const RenderedFrame& frame, float x, float y)
{
    const double k = frame.frame.uiScale * frame.renderScale;
    return frame.image.getPixelAt ((int) (x * k), (int) (y * k));
}

ui::Slot refModel (int n)
{
    return { ui::kBuiltin, n, ui::refLabel (n), false };
}

//==============================================================================
struct TopBarCase
{
    Size size;
    ui::Lang lang;
};

class TopBarAtSize : public ::testing::TestWithParam<TopBarCase> {};

// The hit list of the top bar: the maker link, Measure at the right end, the two language
// segments, the live switch and every tab of the table left to right between the panel's edge and the
// switch, in component points at every editor size and in both languages.
TEST_P (TopBarAtSize, HitList)
{
    const auto [size, lang] = GetParam();
    Chrome chrome;
    DrawingHarness harness (size.width, size.height, [&] (ui::Frame& f) { chrome.draw (f); });
    ui::State st;
    st.lang = lang;
    st.mode = 2;
    harness.view().setState (st);
    ASSERT_TRUE (harness.waitForFrames (2)) << "no frame: OpenGL 3.2 or nanovg did not come up";
    const auto frame = harness.capture();
    ASSERT_TRUE (frame.has_value());
    const float s = size.scale;
    EXPECT_FLOAT_EQ (frame->frame.uiScale, s);

    const auto logo = hitsOf (*frame, ui::Act::LogoLink);
    const auto measure = hitsOf (*frame, ui::Act::Measure);
    const auto langs = hitsOf (*frame, ui::Act::Lang);
    const auto live = hitsOf (*frame, ui::Act::Live);
    const auto tabs = hitsOf (*frame, ui::Act::Tab);
    ASSERT_EQ (logo.size(), 1u);
    ASSERT_EQ (measure.size(), 1u);
    ASSERT_EQ (langs.size(), 2u);
    ASSERT_EQ (live.size(), 1u);
    ASSERT_EQ (tabs.size(), (size_t) ui::kTabCount);
    EXPECT_TRUE (hitsOf (*frame, ui::Act::UpdateLink).empty());

    EXPECT_NEAR (logo[0].area.getX(), 10 * s, 0.01);
    EXPECT_NEAR (measure[0].area.getRight(), (float) size.width - 14 * s, 0.01);
    EXPECT_NEAR (measure[0].area.getY(), 10 * s, 0.01);
    EXPECT_NEAR (measure[0].area.getHeight(), 24 * s, 0.01);
    EXPECT_EQ (langs[0].param, 0);
    EXPECT_EQ (langs[1].param, 1);
    EXPECT_NEAR (langs[1].area.getRight(), measure[0].area.getX() - 12 * s, 0.01);
    EXPECT_NEAR (langs[1].area.getX(), langs[0].area.getRight(), 0.01);
    EXPECT_LT (live[0].area.getRight(), langs[0].area.getX());

    EXPECT_NEAR (tabs[0].area.getX(), 264 * s, 0.01);
    for (int i = 0; i < ui::kTabCount; ++i)
    {
        EXPECT_EQ (tabs[(size_t) i].param, i);
        EXPECT_NEAR (tabs[(size_t) i].area.getY(), 8 * s, 0.01);
        EXPECT_NEAR (tabs[(size_t) i].area.getHeight(), 30 * s, 0.01);
        if (i > 0)
        {
            EXPECT_GT (tabs[(size_t) i].area.getX(), tabs[(size_t) i - 1].area.getRight());
        }
    }
    // At the design's logical width every title fits left of the live switch.
    EXPECT_LE (tabs.back().area.getRight(), live[0].area.getX() + (4 - 12) * s + 0.01f);
    for (const auto* list : { &logo, &measure, &langs, &live, &tabs })
        for (const auto& h : *list)
            EXPECT_LE (h.area.getBottom(), 44 * s + 0.01f) << actName (h.act);

    // The picture: the selected tab's accent bar, the Measure button, the selected language.
    const auto bar = tabs[2].area / s;
    EXPECT_GT (accentPixels (*frame, { bar.getX(), 35, bar.getWidth(), 2 }), bar.getWidth() * 0.8f * s * s);
    EXPECT_EQ (accentPixels (*frame, { tabs[1].area.getX() / s, 35, tabs[1].area.getWidth() / s, 2 }), 0);
    EXPECT_TRUE (near (pixelAt (*frame, measure[0].area.getX() / s + 3, 22), ui::kAccent, 2));
    const auto chosen = langs[(size_t) lang].area / s, other = langs[(size_t) (1 - lang)].area / s;
    EXPECT_TRUE (near (pixelAt (*frame, chosen.getX() + 3, 14), ui::kSelected, 3));
    EXPECT_TRUE (near (pixelAt (*frame, other.getX() + 3, 14), ui::kPlotFill, 3));

    writePicture (*frame, juce::String ("top-") + juce::String (size.width) + "x" + juce::String (size.height)
                          + (lang == ui::kRussian ? "-ru" : "-en"));
}

std::string topBarName (const ::testing::TestParamInfo<TopBarCase>& info)
{
    return std::to_string (info.param.size.width) + "x" + std::to_string (info.param.size.height)
         + (info.param.lang == ui::kRussian ? "_ru" : "_en");
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, TopBarAtSize,
                          ::testing::Values (TopBarCase { kEditorSizes[0], ui::kRussian }, TopBarCase { kEditorSizes[0], ui::kEnglish },
                                             TopBarCase { kEditorSizes[1], ui::kRussian }, TopBarCase { kEditorSizes[1], ui::kEnglish },
                                             TopBarCase { kEditorSizes[2], ui::kRussian }, TopBarCase { kEditorSizes[2], ui::kEnglish }),
                          topBarName);

//==============================================================================
/** A result read from a document KelvoCli writes now; null (with a failure) when it cannot. */
std::shared_ptr<const ui::ChainResult> measured (const TempFolder& folder, const std::vector<std::string>& args,
                                                 const std::string& name)
{
    const auto out = folder.path (name);
    std::vector<std::string> argv = args;
    argv.push_back ("--out=" + out);
    const auto run = runCli (argv);
    EXPECT_TRUE (run.status == 0 || (args[0] == "check" && run.status == 1)) << run.err; // 1: a check failed
    auto result = std::make_shared<ui::ChainResult>();
    const auto text = juce::File (out).loadFileAsString();
    const bool read = args[0] == "check" ? ui::parseChecks (text, *result) : ui::parseMeasure (text, *result);
    EXPECT_TRUE (read) << name;
    return read ? result : nullptr;
}

/** Warnings and failures of a check document, counted from its JSON. */
int warningsIn (const juce::File& document)
{
    int n = 0;
    const auto doc = juce::JSON::parse (document);
    if (const auto* checks = doc["checks"].getArray())
        for (const auto& c : *checks)
            n += c["verdict"] == juce::var ("warn") || c["verdict"] == juce::var ("fail") ? 1 : 0;
    return n;
}

// The status line with a job running, with the last error, and with the age of a result;
// chain A measured at 44.1 kHz (the delay model, whose latency the header shows) and a check
// of the faulty fixture plug-in on chain B, whose warnings the checks tab counts.
TEST (StatusLinePictures, JobErrorAndResultAge)
{
    TempFolder folder ("kelvo-chrome");
    ASSERT_TRUE (folder.made());
    const auto a = measured (folder, { "measure", "ref#4", "--only=sweep", "--fast", "--fs=44100", "--level=-18" }, "a.json");
    const auto b = measured (folder, { "check", std::string (KELVO_FAULTY_VST3) + "::Fault=" + std::to_string (1 / 8.0) }, "b.json");
    ASSERT_TRUE (a != nullptr && b != nullptr);
    const int warnings = warningsIn (juce::File (folder.path ("b.json")));
    ASSERT_GT (warnings, 0);
    EXPECT_NEAR (a->latency_measured, 64, 0.5); // the delay model: 64 samples

    Chrome chrome;
    DrawingHarness harness (1280, 800, [&] (ui::Frame& f) { chrome.draw (f); });
    ui::State st;
    st.lang = ui::kEnglish;
    st.inPlugin = true;
    st.chains[0] = { refModel (4) };
    st.chains[1] = { { KELVO_FAULTY_VST3, -1, "KelvoFaulty", false } };
    st.results = { a, b, nullptr };
    st.lastResultMs = 5000;
    chrome.status.nowMs = 5000 + 12300;
    chrome.status.promoTitle = "Measure your own plug-ins with Kelvo";

    struct Case { const char* name; juce::String status, error; bool accentNote; };
    for (const auto& c : { Case { "job", "B: checks", {}, true }, Case { "error", {}, "B: the plug-in did not open", true },
                           Case { "age", {}, {}, false } })
    {
        SCOPED_TRACE (c.name);
        st.status = c.status;
        st.lastError = c.error;
        harness.view().setState (st);
        ASSERT_TRUE (harness.waitForFrames (2));
        const auto frame = harness.capture();
        ASSERT_TRUE (frame.has_value());

        const auto items = ui::statusItems (st, chrome.status.nowMs);
        ASSERT_GE (items.size(), 5u);
        EXPECT_EQ (items[1].text, "channel L");
        EXPECT_EQ (items[2].text, "44.1 kHz, block 512");
        if (c.status.isNotEmpty())
            EXPECT_EQ (items[4].text, "measuring B: checks");
        else if (c.error.isNotEmpty())
            EXPECT_EQ (items[4].text, c.error);
        else
            EXPECT_EQ (items.back().text, "updated 12 s ago");

        // Accent in the status line only for a job or an error (the promo link is not hovered).
        const int accent = accentPixels (*frame, { 0, 800 - 26, 1000, 26 });
        EXPECT_EQ (accent > 20, c.accentNote) << accent;
        // Measure has no hit while the job runs.
        EXPECT_EQ (hitsOf (*frame, ui::Act::Measure).size(), c.status.isEmpty() ? 1u : 0u);
        EXPECT_EQ (hitsOf (*frame, ui::Act::PromoLink).size(), 1u);
        // The checks tab carries the number of warnings.
        const auto checksTab = hitsOf (*frame, ui::Act::Tab)[8].area;
        EXPECT_GT (accentPixels (*frame, { checksTab.getRight() - 12, 12, 12, 20 }), 3);
        EXPECT_EQ (ui::checkWarnings (st), warnings);
        writePicture (*frame, juce::String ("status-") + c.name);
    }
}

//==============================================================================
/** A folder of plug-ins for the library: the fixture plug-ins built with the tests (linked in,
    the reference plug-in among them, which the library leaves out) and two generated ones. */
void makeFixtureFolder (const juce::File& folder)
{
    for (const char* bundle : { KELVO_FAULTY_VST3, KELVO_REF_VST3 })
    {
        const juce::File target (bundle);
        ASSERT_TRUE (target.createSymbolicLink (folder.getChildFile (target.getFileName()), true));
    }
    ASSERT_TRUE (writeEffectBundle (folder, "Acme Tape Echo", "Acme"));
    ASSERT_TRUE (writeEffectBundle (folder, "Shelf", "Brightline"));
}

/** The zam bundles installed in the system's VST3 folder, by path. */
juce::StringArray installedZam()
{
    juce::StringArray paths;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (plugins::kFolder), false, "Za*.vst3",
                                                            juce::File::findDirectories))
        paths.add (entry.getFile().getFullPathName());
    paths.sort (false);
    return paths;
}

// The library lists the zam plug-ins of the system's folder and the test's own, filtered by a
// search and scrolled to its end.
TEST (LibraryPanelPictures, ZamAndFixturesSearchedAndScrolled)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    const auto zam = installedZam();
    ASSERT_GE (zam.size(), 5);

    TempFolder fixtures ("kelvo-chrome-lib");
    ASSERT_TRUE (fixtures.made());
    makeFixtureFolder (fixtures.folder);
    ui::Library::Folders folders;
    folders.vst3.add (juce::File (plugins::kFolder));
    folders.vst3.add (fixtures.folder);
    ui::LibraryStore store (folders);
    store.requestScan();
    ASSERT_TRUE (store.waitForScanAfter (0, 20000));

    Chrome chrome;
    chrome.library = store.latest();
    DrawingHarness harness (1280, 800, [&] (ui::Frame& f) { chrome.draw (f); });
    ui::State st;
    st.lang = ui::kEnglish;
    st.inPlugin = true;
    st.chains[0] = { refModel (3), { plugins::kZamEq2, -1, "ZamEQ2", false } };
    st.chains[1] = { { plugins::kZamComp, -1, "ZamComp", true } };
    st.target = 1;
    st.lastAdded = juce::String (plugins::kZamEq2) + "#-1";
    harness.view().setState (st);

    const auto show = [&] (const juce::String& search, float scroll)
    {
        {
            const std::lock_guard<std::mutex> hold (chrome.lock);
            chrome.panel.search = search;
            chrome.panel.libScroll = scroll;
        }
        EXPECT_TRUE (harness.waitForFrames (2));
        auto frame = harness.capture();
        const std::lock_guard<std::mutex> hold (chrome.lock);
        return std::make_pair (std::move (frame), chrome.out);
    };

    // Everything: the reference models, every zam plug-in and the fixtures but the reference plug-in.
    {
        const auto [frame, out] = show ({}, 0);
        ASSERT_TRUE (frame.has_value());
        juce::StringArray paths;
        for (const auto& slot : *out.libSlots)
            paths.add (slot.path);
        for (const auto& path : zam)
            EXPECT_TRUE (paths.contains (path)) << path;
        EXPECT_TRUE (paths.contains (fixtures.folder.getChildFile ("KelvoFaulty.vst3").getFullPathName()));
        EXPECT_FALSE (paths.contains (fixtures.folder.getChildFile ("KelvoRef.vst3").getFullPathName()));
        EXPECT_EQ (out.libSlots->size(), (size_t) (ui::numRefModels() + zam.size() + 3));
        writePicture (*frame, "library-all");
    }

    // "zam", scrolled far beyond the end: clamped, the last zam plug-in at the bottom.
    {
        const auto [frame, out] = show ("ZAM ", 1e6f);
        ASSERT_TRUE (frame.has_value());
        ASSERT_EQ (out.libSlots->size(), (size_t) zam.size());
        for (const auto& slot : *out.libSlots)
            EXPECT_TRUE (zam.contains (slot.path)) << slot.path;
        EXPECT_GT (out.libScrollMax, 0);
        EXPECT_FLOAT_EQ (out.libScroll, out.libScrollMax);
        const auto rows = hitsOf (*frame, ui::Act::LibraryRow);
        ASSERT_FALSE (rows.empty());
        EXPECT_EQ (rows.back().param, zam.size() - 1);
        EXPECT_NEAR (rows.back().area.getBottom(), out.libViewport.getBottom(), 0.01); // scale 1
        EXPECT_LT (rows.size(), (size_t) zam.size()); // the first ones are scrolled away
        writePicture (*frame, "library-zam-end");
    }

    // The test's own folder: the fixture plug-in found by name, the generated ones by vendor.
    for (const auto& [search, label] : { std::pair<const char*, const char*> { "kelvo", "KelvoFaulty" },
                                         std::pair<const char*, const char*> { "brightline", "Brightline Shelf" },
                                         std::pair<const char*, const char*> { "acme", "Acme Tape Echo" } })
    {
        const auto [frame, out] = show (search, 0);
        ASSERT_TRUE (frame.has_value());
        ASSERT_EQ (out.libSlots->size(), 1u) << search;
        EXPECT_EQ ((*out.libSlots)[0].label, label);
        EXPECT_FLOAT_EQ (out.libScrollMax, 0);
        if (juce::String (search) == "kelvo")
            writePicture (*frame, "library-fixture");
    }
}

} // namespace
} // namespace kelvo::test
