// The argument lists the plug-in hands KelvoCli, as the real processor builds them from its
// developer arguments (a hosted plug-in with its state file, reference models, a level with
// a decimal, a channel, the host's rate, A−B, quick sweeps and a tab's group), run through
// the built tool: KelvoCli refuses what means nothing, and none of these may be refused.

#include "BuiltTool.h"
#include "KelvoFx.h"
#include "ModulesTried.h"
#include "PlannerFakes.h"
#include "RunProcess.h"
#include "ScopedEnv.h"
#include "ServeSession.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

    std::string requestLine (const juce::StringArray& fields)
    {
        return fields.joinIntoString ("\t").toStdString() + "\n";
    }
}

TEST (PlannedArguments, EveryJobThePlugInPlansIsTakenByKelvoCli)
{
    const std::string ref = KELVO_REF_VST3;
    const kelvo::test::ScopedEnv args ("KELVO_DEV_ARGS", ("--a=" + ref + "|--a=ref#3|--b=ref#1|--level=-7.5|--channel=S|--diff").c_str());
    kelvo::test::TempFolder temp ("kelvo-planned-arguments");
    ASSERT_TRUE (temp.made());

    // The hosted plug-in's module is tried in KelvoCli before the processor opens it, and
    // again at the host's figures before they reach it.
    kelvo::ui::KelvoFx fx (kelvo::test::builtToolSettings(), temp.folder);
    ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));
    fx.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));
    auto& session = fx.session;
    kelvo::test::FakeRunner runner;
    session.setRunner (&runner);
    double now = 0.0;
    session.clock = [&] { return now; };

    // Measure, then the live quick sweep (tab 0) and a tab's group (IMD), then the checks tab.
    const auto takeBatch = [&] { session.batchIdle(); };
    session.startMeasure();
    takeBatch();
    session.tick();
    takeBatch();
    for (const int mode : { 3, 8 })
    {
        {
            const juce::ScopedLock guard (session.lock);
            session.mode = mode;
        }
        now += 1000.0;
        session.tick();
        takeBatch();
    }
    session.setRunner (nullptr);

    std::vector<kelvo::ui::Job> jobs;
    for (const auto& batch : runner.batches)
        jobs.insert (jobs.end(), batch.begin(), batch.end());

    // What was planned: every kind of list the plug-in sends.
    juce::StringArray shapes;
    for (const auto& job : jobs)
        shapes.add (kelvo::ui::targetTag (job.target) + " " + job.kind + " " + job.only + (job.fast ? " fast" : ""));
    EXPECT_EQ (shapes.joinIntoString (", "), "A measure , A check checks, B measure , B check checks, D measure , "
                                             "A measure sweep fast, B measure sweep fast, D measure sweep fast, "
                                             "A measure imd, B measure imd, D measure imd, A check checks, B check checks");
    ASSERT_FALSE (jobs.empty());
    EXPECT_TRUE (jobs[0].args.contains ("--level=-7.5") && jobs[0].args.contains ("--channel=S")
                 && jobs[0].args.contains ("--fs=44100"))
        << jobs[0].args.joinIntoString (" ");
    EXPECT_TRUE (jobs[0].args[jobs[0].args.size() - 2].startsWith ("--slot=" + juce::String (ref) + "::state="))
        << jobs[0].args.joinIntoString (" ");

    // Measure jobs through one serving tool, as the worker sends them; check jobs one-shot.
    // A job of every group gets "--only=," after its own arguments (all of them still read
    // and checked before anything is measured), so that it measures nothing; the others run
    // as planned.
    const std::string doc = temp.path ("result.json");
    kelvo::test::ServeSession server (kelvo::test::cliPath(), temp.path ("serve-errors.txt"));
    ASSERT_TRUE (server.started());
    for (const auto& job : jobs)
    {
        SCOPED_TRACE (job.args.joinIntoString (" ").toStdString());
        EXPECT_TRUE (job.error.isEmpty()) << job.error;
        juce::File (doc).deleteFile();

        juce::StringArray fields (job.args);
        if (job.kind == "measure")
        {
            if (job.only.isEmpty())
                fields.add ("--only=,");
            fields.add ("--out=" + juce::String (doc));
            EXPECT_EQ (server.request (requestLine (fields)), "ok\n");

            const juce::var document = juce::JSON::parse (juce::File (doc));
            EXPECT_EQ (document["level"], juce::var (-7.5));
            EXPECT_EQ (document["channel"], juce::var ("S"));
            EXPECT_EQ (document["fs"], juce::var (44100.0));
        }
        else
        {
            std::vector<std::string> argv;
            for (const auto& a : fields)
                argv.push_back (a.toStdString());
            argv.push_back ("--out=" + doc);
            const auto r = kelvo::test::runCli (argv);
            EXPECT_EQ (r.status, 0) << r.err;
            EXPECT_TRUE (juce::File (doc).existsAsFile());
        }
    }
}
