// A plug-in that ends KelvoCli's process from inside, or crashes it, while it is opened: every
// command that opens it fails, never with status 0, and says so in one Russian line, except a
// crash, which keeps its signal. The fixture modules misbehave in their factory, the first
// call into a module's code (BrokenModule.c). And the probe the plug-in runs before it loads a
// module: one answer line for a module that opens, nothing for one that does not survive.

#include "DeliberateCrashes.h"
#include "RunProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <vector>

using kelvo::test::runCli;

namespace
{
    struct Module
    {
        const char* name;
        std::string bundle;
        int status;           // KelvoCli's exit status, or 128 + the signal that ended it
        std::string line;     // the last line on standard error; empty: nothing of ours
    };

    const std::vector<Module> kModules {
        { "exit (0)", KELVO_MODULE_EXITS_VST3, 2, "KelvoCli завершён изнутри вызовом exit(0) до конца работы" },
        { "_exit (0)", KELVO_MODULE_QUITS_VST3, 2, "KelvoCli завершён изнутри вызовом _exit(0) до конца работы" },
        { "abort ()", KELVO_MODULE_ABORTS_VST3, 128 + SIGABRT, "KelvoCli прерван изнутри вызовом abort() до конца работы" },
        { "a crash", KELVO_MODULE_CRASHES_VST3, 128 + SIGSEGV, "" },
    };

    std::string lastLine (const std::string& text)
    {
        std::string trimmed = text;
        while (! trimmed.empty() && trimmed.back() == '\n')
            trimmed.pop_back();
        const auto at = trimmed.rfind ('\n');
        return at == std::string::npos ? trimmed : trimmed.substr (at + 1);
    }
}

TEST (ProcessEnd, APlugInThatEndsTheProcessWhileOpenedIsAFailureOfEveryCommand)
{
    const kelvo::test::DeliberateCrashes deliberate;
    kelvo::test::TempFolder temp ("kelvo-process-end");
    ASSERT_TRUE (temp.made());
    const std::string out = temp.folder.getChildFile ("doc.json").getFullPathName().toStdString();

    for (const auto& module : kModules)
    {
        const std::vector<std::pair<std::string, std::vector<std::string>>> runs {
            { "measure", { "measure", module.bundle, "--only=tones", "--out=" + out } },
            { "measure, second slot", { "measure", "ref#0", "--slot=" + module.bundle, "--only=tones", "--out=" + out } },
            { "check", { "check", module.bundle, "--out=" + out } },
            { "selftest", { "selftest", module.bundle } },
            { "probe", { "probe", module.bundle } },
        };
        for (const auto& [what, args] : runs)
        {
            SCOPED_TRACE (std::string (module.name) + " in " + what);
            const auto r = runCli (args, {}, 120.0);
            EXPECT_EQ (r.status, module.status) << r.err;
            EXPECT_NE (r.status, 0);
            EXPECT_EQ (lastLine (r.err), module.line) << r.err;
            EXPECT_FALSE (temp.folder.getChildFile ("doc.json").exists());
            EXPECT_EQ (r.out.find ("kelvo-probe"), std::string::npos) << r.out;
        }

        // Served: the request ends the server the same way; the plug-in's worker sees the
        // connection end and reports the tool crashed.
        SCOPED_TRACE (std::string (module.name) + " served");
        const auto served = runCli ({ "serve" }, "measure\t" + module.bundle + "\t--only=tones\t--out=" + out + "\n", 120.0);
        EXPECT_EQ (served.status, module.status) << served.err;
        EXPECT_EQ (lastLine (served.err), module.line) << served.err;
        EXPECT_EQ (served.out, "");
    }
}

TEST (ProcessEnd, TheProbeAnswersForAModuleThatSurvivesBeingOpened)
{
    kelvo::test::TempFolder temp ("kelvo-probe");
    ASSERT_TRUE (temp.made());

    // A bundle whose library is a FIFO is never opened (the loader would wait on it).
    const juce::File fifoBundle = temp.folder.getChildFile ("Fifo.vst3");
    const juce::File machine = fifoBundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    ASSERT_TRUE (machine.createDirectory());
    ASSERT_EQ (::mkfifo (machine.getChildFile ("Fifo.so").getFullPathName().toRawUTF8(), 0600), 0);

    // A library that is no library at all.
    const juce::File junkBundle = temp.folder.getChildFile ("Junk.vst3");
    const juce::File junkMachine = junkBundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    ASSERT_TRUE (junkMachine.createDirectory());
    ASSERT_TRUE (junkMachine.getChildFile ("Junk.so").replaceWithText ("not a library"));

    const struct
    {
        std::string bundle;
        std::string answer;
    } cases[] {
        { KELVO_REF_VST3, "kelvo-probe ok\n" },
        { KELVO_REF_MONO_VST3, "kelvo-probe ok\n" },  // made dual mono, as the plug-in hosts it
        { "/nonexistent/Gone.vst3", "kelvo-probe none\n" },
        { fifoBundle.getFullPathName().toStdString(), "kelvo-probe none\n" },
        { junkBundle.getFullPathName().toStdString(), "kelvo-probe none\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle);
        const auto r = runCli ({ "probe", c.bundle }, {}, 120.0);
        EXPECT_EQ (r.status, 0) << r.err;
        EXPECT_EQ (r.out, c.answer);
    }
}
