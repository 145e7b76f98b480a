#include "MeasureMemory.h"
#include "MeasureRequest.h"
#include "RunProcess.h"

#include "ParallelTasks.h"

#include <gtest/gtest.h>

namespace
{
    /** The request of `options` after "measure ref#0". */
    kelvo::cli::MeasureRequest requestOf (const std::vector<std::string>& options)
    {
        juce::StringArray args { "measure", "ref#0" };
        for (const auto& option : options)
            args.add (juce::String::fromUTF8 (option.c_str()));
        kelvo::cli::MeasureRequest request;
        EXPECT_TRUE (kelvo::cli::readMeasureRequest (kelvo::cli::readCommandLine (args), request));
        return request;
    }

    const std::string kRefusal = "измерению нужно ";
    const std::string kBudgetWords = " МБ памяти, допустимо не больше 2048 МБ\n";
}

TEST (MemoryBudget, TheExtremesOfEveryAcceptedSetting)
{
    // The lowest and the highest sample rate and block size, the tail's range and the level's:
    // the signals grow with the rate and the tail, and only long tails at the highest rates
    // pass the budget. Worked out, not allocated, with the most threads a run uses.
    kelvo::detail::setThreadLimit (4);
    struct Case { std::vector<std::string> options; bool accepted; };
    const Case cases[] {
        { { "--fs=8000", "--block=1" }, true },
        { { "--fs=8000", "--block=65536", "--ir-tail=60", "--level=-200" }, true },
        { { "--fs=768000", "--block=65536" }, true },
        { { "--fs=768000", "--block=1", "--level=40", "--diff", "--slot-b=ref#1" }, true },
        { { "--fs=768000", "--only=sweep", "--fast" }, true },
        { { "--fs=768000", "--only=ir", "--ir-tail=0" }, true },
        { { "--fs=768000", "--only=ir", "--ir-tail=60" }, true },
        { { "--fs=768000", "--only=ir", "--ir-tail=60", "--diff", "--slot-b=ref#1" }, false },
        { { "--fs=768000", "--ir-tail=38" }, true },
        { { "--fs=705600", "--ir-tail=60" }, false },                      // every group, the longest tail
        { { "--fs=384000", "--ir-tail=60", "--diff", "--slot-b=ref#1" }, true },
        { { "--fs=48000", "--only=ir", "--ir-tail=60" }, true },
    };

    for (const auto& c : cases)
    {
        const auto request = requestOf (c.options);
        const uint64_t need = kelvo::cli::memoryNeed (request);
        std::string what;
        for (const auto& option : c.options)
            what += option + " ";
        EXPECT_EQ (need <= kelvo::cli::kMemoryBudgetBytes, c.accepted) << what << (double) need / (1 << 20) << " MiB";
        EXPECT_EQ (kelvo::cli::withinMemoryBudget (request), c.accepted) << what;
    }
    kelvo::detail::setThreadLimit (0);
}

TEST (MemoryBudget, EveryGroupAtEveryRateFits)
{
    // The Measure button's run, every group at the default settings, alone and as a
    // difference, at the rates a host runs at up to the highest the tool accepts; and the
    // Hammerstein group, the largest, alone.
    kelvo::detail::setThreadLimit (4);
    for (const char* fs : { "44100", "96000", "192000", "384000", "705600", "768000" })
        for (const auto& extra : { std::vector<std::string> {}, std::vector<std::string> { "--diff", "--slot-b=ref#1" },
                                   std::vector<std::string> { "--only=hammer" } })
        {
            std::vector<std::string> options { std::string ("--fs=") + fs };
            options.insert (options.end(), extra.begin(), extra.end());
            std::string what;
            for (const auto& option : options)
                what += option + " ";
            const auto request = requestOf (options);
            const uint64_t need = kelvo::cli::memoryNeed (request);
            EXPECT_LE (need, kelvo::cli::kMemoryBudgetBytes) << what << (double) need / (1 << 20) << " MiB";
            EXPECT_TRUE (kelvo::cli::withinMemoryBudget (request)) << what;
        }
    kelvo::detail::setThreadLimit (0);
}

TEST (MemoryBudget, NeedGrowsWithWhatTheRunHolds)
{
    // More of the same signal never needs less: the rate, the tail, a difference measurement.
    const auto need = [] (std::vector<std::string> options) { return kelvo::cli::memoryNeed (requestOf (options)); };
    EXPECT_LT (need ({ "--fs=48000" }), need ({ "--fs=96000" }));
    EXPECT_LT (need ({ "--only=ir", "--ir-tail=4" }), need ({ "--only=ir", "--ir-tail=40" }));
    EXPECT_LT (need ({ "--only=tones" }), need ({ "--only=tones", "--diff", "--slot-b=ref#1" }));
    EXPECT_LT (need ({ "--only=sweep", "--fast" }), need ({ "--only=sweep" }));
}

TEST (MemoryBudget, ARunBeyondItIsRefusedBeforeAnythingOpens)
{
    // One line on standard error naming the need, status 1, and nothing opened: the plug-in
    // named does not exist, and would be reported had the run gone on.
    for (const auto& options : { std::vector<std::string> { "--fs=768000", "--ir-tail=60" },
                                 std::vector<std::string> { "--fs=705600", "--ir-tail=60" } })
    {
        std::vector<std::string> args { "measure", "/nonexistent/X.vst3" };
        args.insert (args.end(), options.begin(), options.end());
        const auto r = kelvo::test::runCli (args);
        EXPECT_EQ (r.status, 1) << options[1];
        EXPECT_EQ (r.err.rfind (kRefusal, 0), 0u) << r.err;
        EXPECT_NE (r.err.find (kBudgetWords), std::string::npos) << r.err;
        EXPECT_EQ (r.err.find ('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ (r.out, "");
    }

    // Served, the refusal is the reply, and the next request is answered as ever.
    const auto r = kelvo::test::runCli ({ "serve" }, "measure\t/nonexistent/X.vst3\t--fs=768000\t--ir-tail=60\n"
                                                     "measure\tref#7\n");
    EXPECT_EQ (r.status, 0);
    EXPECT_EQ (r.out.rfind ("err " + kRefusal, 0), 0u) << r.out;
    EXPECT_NE (r.out.find (kBudgetWords + "err нет эталона ref#7\n"), std::string::npos) << r.out;
}
