// A failed or refused job, as the window shows it: the Session plans with a stand-in runner
// (no KelvoCli, no waiting), the job fails the way the worker reports it, and every tab view
// drawn from the Session's State as the frame takes it (the A-B substitution included) shows
// the failure in its empty plot where live measuring rests on the configuration, never the
// live-waiting text while nothing runs.
#include "FrameContent.h"
#include "PlannerFakes.h"
#include "RecordingTab.h"
#include "TabDispatch.h"
#include "TextTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::test
{
namespace
{

const juce::String kRefusal = juce::String::fromUTF8 ("измерению нужно 3164 МБ памяти, допустимо не больше 2048 МБ");

/** The tab views, by tab and its own switch: every picture a chain's failure could leave empty. */
struct TabView
{
    int mode, harmView, dynView;
};
const TabView kViews[] = {
    { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 1, 2, 0 }, { 2, 0, 0 }, { 3, 0, 0 },
    { 4, 0, 0 }, { 4, 0, 1 }, { 5, 0, 0 }, { 6, 0, 0 }, { 7, 0, 0 }, { 8, 0, 0 },
};

struct FailureShown : RecordingTab
{
    void TearDown() override { images.close (canvas.vg); }

    /** Draws the plot area of a whole 1280 x 800 frame of `st` as the view's frame loop does. */
    void drawWhole (ui::State st)
    {
        frame.width = 1280;
        frame.height = 800;
        frame.hitX = 0;
        frame.diff = ui::substituteDifference (st);
        frame.st = st;
        draw ([this] (ui::Frame& f) { ui::drawPlotArea (f, images); });
    }

    /** Whether the empty plot's message (14 px, label grey) was `text`. */
    bool said (const juce::String& text) const { return drew ("sans", 14, ui::kLabel, text); }

    ui::Sweep2DImages images;
};

TEST_F (FailureShown, ARefusedMeasurementOnEveryTabItLeavesEmpty)
{
    struct Case
    {
        const char* what;
        bool compare;
        std::function<void (PlannerFixture&)> fail; // plans and fails the jobs
        juce::String shown;
        bool checksMeasured; // the checks tab has its result and draws it
    };
    const Case cases[] = {
        // The Measure button at a rate the tool refuses: the measurement is refused, its check
        // passes.
        { "a refused measurement, its check passed", false,
          [] (PlannerFixture& f)
          {
              f.session.startMeasure();
              for (const auto& job : f.runner.batches.back())
              {
                  f.session.jobStarted (job);
                  f.session.jobDone (job, job.kind == "check",
                                     job.kind == "check" ? juce::String (R"({"checks":[{"id":"finite","verdict":"pass"}]})")
                                                         : kRefusal);
              }
              f.session.batchIdle();
          },
          "A: " + kRefusal, true },
        // A plug-in that passes the probe and crashes in KelvoCli: the quick sweep of the
        // linear tab fails.
        { "a crash on the linear tab", false,
          [] (PlannerFixture& f)
          {
              f.tickAt (0.0);
              for (const auto& job : f.runner.batches.back())
                  f.session.jobDone (job, false, "KelvoCli crashed");
              f.session.batchIdle();
          },
          "A: KelvoCli crashed", false },
        // Comparing: A and B measured, the difference's job lost; every tab but performance
        // and checks shows the difference in chain A's place.
        { "the difference's job lost", true,
          [] (PlannerFixture& f)
          {
              f.session.mode = 3;
              f.tickAt (0.0);
              f.tickAt (300.0);
              for (const auto& job : f.runner.batches.back())
                  f.session.jobDone (job, false, job.target == ui::kTargetDiff ? "KelvoCli: connection lost" : "timeout");
              f.session.batchIdle();
          },
          "D: KelvoCli: connection lost", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PlannerFixture f;
        f.session.lang = ui::kEnglish;
        f.session.compare = c.compare;
        f.session.chains[0] = { ui::Session::refSlot (1) };
        if (c.compare)
            f.session.chains[1] = { ui::Session::refSlot (2) };
        c.fail (f);
        ASSERT_FALSE (f.session.lastError.isEmpty());

        for (const auto& v : kViews)
        {
            SCOPED_TRACE (juce::String (v.mode) + "/" + juce::String (v.harmView) + "/" + juce::String (v.dynView));
            f.session.mode = v.mode;
            f.session.harmView = v.harmView;
            f.session.dynView = v.dynView;
            // The timer's ticks go on: live measuring rests, nothing is planned.
            EXPECT_EQ (f.tickAt (60000.0 + 1000.0 * v.mode), 0u);

            drawWhole (f.session.snapshot());
            EXPECT_FALSE (said (ui::tr (ui::kEnglish, "empty.live"))) << "nothing runs";

            const bool perChain = v.mode == 7 || v.mode == 8;
            const bool shows = v.mode == 8 ? ! c.checksMeasured : true;
            // With comparing on, the performance and checks tabs show A and B: both failed.
            const juce::String expected = c.compare && perChain
                                        ? juce::String::fromUTF8 ("A: timeout  \xc2\xb7  B: timeout")
                                        : c.shown;
            EXPECT_EQ (said (expected), shows) << expected;
        }
    }
}

TEST_F (FailureShown, TheTabWaitsAgainOnceTheConfigurationChanges)
{
    PlannerFixture f;
    auto& s = f.session;
    s.lang = ui::kEnglish;
    s.mode = 1;
    s.chains[0] = { ui::Session::refSlot (1) };
    f.tickAt (0.0);
    ASSERT_EQ (f.tickAt (300.0), 1u);
    for (const auto& job : f.runner.batches.back())
        s.jobDone (job, false, "KelvoCli crashed");
    s.batchIdle();

    drawWhole (s.snapshot());
    EXPECT_TRUE (said ("A: KelvoCli crashed"));

    // A new level: the scheduler will measure it once it has settled, so the tab waits.
    s.level = -6.0;
    EXPECT_EQ (f.tickAt (1000.0), 0u);
    drawWhole (s.snapshot());
    EXPECT_FALSE (said ("A: KelvoCli crashed"));
    EXPECT_TRUE (said (ui::tr (ui::kEnglish, "empty.live")));
    EXPECT_EQ (f.tickAt (1300.0), 1u);

    // The same with live measuring off: the tab asks for the Measure button.
    for (const auto& job : f.runner.batches.back())
        s.jobDone (job, false, "KelvoCli crashed");
    s.batchIdle();
    s.live = false;
    drawWhole (s.snapshot());
    EXPECT_TRUE (said ("A: KelvoCli crashed"));
    s.level = -12.0;
    f.tickAt (2000.0);
    drawWhole (s.snapshot());
    EXPECT_TRUE (said (ui::tr (ui::kEnglish, "nodata")));
}

} // namespace
} // namespace kelvo::test
