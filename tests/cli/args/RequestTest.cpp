// The requests measure and check take, read from a command line: defaults, what each reads,
// and which bad value is reported when there are several.

#include "CheckRequest.h"
#include "MeasureRequest.h"
#include "Options.h"

#include <gtest/gtest.h>

using kelvo::cli::readCommandLine;

TEST (Requests, MeasureRequestRefusesItsFirstBadValueInReadingOrder)
{
    // Arguments no command takes, rate, block size, level, channel, groups, tail, class index:
    // the first refused one is the one reported.
    struct Case { juce::StringArray args; const char* error; };
    const Case cases[] = {
        { { "measure", "ref#0", "--index=x", "--ir-tail=61", "--only=x", "--channel=Q", "--level=99", "--block=0", "--fs=1",
            "--otu=1", "extra" },
          "неизвестный аргумент: --otu=1" },
        { { "measure", "ref#0", "--index=x", "--ir-tail=61", "--only=x", "--channel=Q" }, "неверный канал: --channel=Q" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99", "--block=0", "--fs=1" },
          "неверная частота дискретизации: --fs=1" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99", "--block=0" }, "неверный размер блока: --block=0" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99" }, "неверный уровень: --level=99" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=tones,x,y" }, "неизвестная группа измерений: x" },
        { { "measure", "ref#0", "--ir-tail=61" }, "неверная длина хвоста: --ir-tail=61" },
        { { "measure", "ref#0", "--ir-tail=-1e-9" }, "неверная длина хвоста: --ir-tail=-1e-9" },
        { { "measure", "ref#0", "--ir-tail=nan" }, "неверная длина хвоста: --ir-tail=nan" },
        { { "measure", "ref#0", "--ir-tail=4s" }, "неверная длина хвоста: --ir-tail=4s" },
        { { "measure", "ref#0", "--index=x" }, "неверный номер класса: --index=x" },
        { { "measure", "ref#0", "--index=" }, "неверный номер класса: --index=" },
        // A repeat is refused after the unknown arguments, before any value is read.
        { { "measure", "ref#0", "--fs=1", "--level=1", "--level=2", "--fs=3", "--otu=1" }, "неизвестный аргумент: --otu=1" },
        { { "measure", "ref#0", "--fs=1", "--level=1", "--level=2", "--fs=3" }, "аргумент задан дважды: --level=2" },
        // An empty group list after the channel, before the group names.
        { { "measure", "ref#0", "--ir-tail=61", "--only=", "--channel=Q" }, "неверный канал: --channel=Q" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=" }, "пустой список групп: --only=" },
        // The probe's own options are no measurement's.
        { { "measure", "ref#0", "--level=99", "--answer-fd=3" }, "неизвестный аргумент: --answer-fd=3" },
    };
    for (const auto& c : cases)
    {
        kelvo::cli::MeasureRequest request;
        kelvo::cli::gLastError.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (kelvo::cli::readMeasureRequest (readCommandLine (c.args), request)) << c.error;
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (kelvo::cli::gLastError, kelvo::cli::utf8 (c.error));
        EXPECT_EQ (err, std::string (c.error) + "\n");
    }
}

TEST (Requests, CheckRequestRefusesWhatACheckDoesNotReadBeforeItsValues)
{
    // A check's blocks, level and signals are its own: measure's options would be ignored
    // while the run reported success. Unknown arguments first, then measure's options, then
    // the rate and the class index. A repeat is refused before measure's options.
    struct Case { juce::StringArray args; const char* error; };
    const Case cases[] = {
        { { "check", "ref#0", "--index=x", "--fs=1", "--level=-6", "--otu=1" }, "неизвестный аргумент: --otu=1" },
        { { "check", "ref#0", "--index=x", "--fs=1", "--level=-6", "--fs=2" }, "аргумент задан дважды: --fs=2" },
        { { "check", "ref#0", "--index=x", "--fs=1", "--level=-6" }, "аргумент не для check: --level=-6" },
        { { "check", "ref#0", "--block=256" }, "аргумент не для check: --block=256" },
        { { "check", "ref#0", "--channel=L" }, "аргумент не для check: --channel=L" },
        { { "check", "ref#0", "--only=checks" }, "аргумент не для check: --only=checks" },
        { { "check", "ref#0", "--ir-tail=1" }, "аргумент не для check: --ir-tail=1" },
        { { "check", "ref#0", "--slot-b=ref#1" }, "аргумент не для check: --slot-b=ref#1" },
        { { "check", "ref#0", "--diff" }, "аргумент не для check: --diff" },
        { { "check", "ref#0", "--fast" }, "аргумент не для check: --fast" },
        // Of several, the first in the order block, level, channel, groups, tail, chain B, flags.
        { { "check", "ref#0", "--fast", "--diff", "--slot-b=x", "--ir-tail=1", "--only=x", "--channel=L", "--level=1", "--block=1" },
          "аргумент не для check: --block=1" },
        { { "check", "ref#0", "--fast", "--diff", "--slot-b=x" }, "аргумент не для check: --slot-b=x" },
        // The probe's own options are unknown to a check, and refused before measure's.
        { { "check", "ref#0", "--block=1", "--limit-ms=5" }, "неизвестный аргумент: --limit-ms=5" },
        { { "check", "ref#0", "--index=x", "--fs=1" }, "неверная частота дискретизации: --fs=1" },
        { { "check", "ref#0", "--index=1.0" }, "неверный номер класса: --index=1.0" },
    };
    for (const auto& c : cases)
    {
        kelvo::cli::CheckRequest request;
        kelvo::cli::gLastError.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE (kelvo::cli::readCheckRequest (readCommandLine (c.args), request)) << c.error;
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), std::string (c.error) + "\n");
        EXPECT_EQ (kelvo::cli::gLastError, kelvo::cli::utf8 (c.error));
    }
}

TEST (Requests, MeasureAndCheckRequestsReadTheirOptions)
{
    kelvo::cli::MeasureRequest defaults;
    ASSERT_TRUE (kelvo::cli::readMeasureRequest (readCommandLine ({ "measure", "ref#3" }), defaults));
    EXPECT_EQ (defaults.plugin, "ref#3");
    EXPECT_EQ (defaults.fs, 48000.0);
    EXPECT_EQ (defaults.block, 512);
    EXPECT_EQ (defaults.level, -12.0);
    EXPECT_EQ (defaults.channel, "L");
    EXPECT_TRUE (defaults.only.isEmpty());
    EXPECT_FALSE (defaults.diff || defaults.fast);
    EXPECT_EQ (defaults.irTail, 4.0);
    EXPECT_EQ (defaults.out, "");
    EXPECT_EQ (defaults.chainA.slots, juce::StringArray { "ref#3" });
    EXPECT_TRUE (defaults.chainB.slots.isEmpty());

    kelvo::cli::MeasureRequest given;
    ASSERT_TRUE (kelvo::cli::readMeasureRequest (
        readCommandLine ({ "measure", "ref#0", "--diff", "--slot-b=ref#4", "--only=tones,,sweep", "--fast", "--channel=M",
                           "--fs=44100", "--block=256", "--level=-6", "--ir-tail=0", "--out=x.json" }),
        given));
    EXPECT_EQ (given.only, (juce::StringArray { "tones", "", "sweep" }));
    EXPECT_TRUE (given.diff && given.fast);
    EXPECT_EQ (given.channel, "M");
    EXPECT_EQ (given.fs, 44100.0);
    EXPECT_EQ (given.block, 256);
    EXPECT_EQ (given.level, -6.0);
    EXPECT_EQ (given.irTail, 0.0);
    EXPECT_EQ (given.out, "x.json");
    EXPECT_EQ (given.chainB.slots, juce::StringArray { "ref#4" });

    kelvo::cli::CheckRequest check;
    ASSERT_TRUE (kelvo::cli::readCheckRequest (readCommandLine ({ "check", "ref#5", "--slot=ref#0", "--fs=96000",
                                                                  "--index=0", "--set=Model=1", "--out=c.json" }), check));
    EXPECT_EQ (check.plugin, "ref#5");
    EXPECT_EQ (check.fs, 96000.0);
    EXPECT_EQ (check.chain.settings, juce::StringArray ("Model=1"));
    EXPECT_EQ (check.out, "c.json");
    EXPECT_EQ (check.chain.slots, (juce::StringArray { "ref#5", "ref#0" }));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (kelvo::cli::readCheckRequest (readCommandLine ({ "check", "ref#5", "--fs=0" }), check));
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "неверная частота дискретизации: --fs=0\n");
}
