// The requests measure and check take, read from a command line: defaults, what each reads,
// and which bad value is reported when there are several.

#include "CheckRequest.h"
#include "MeasureRequest.h"
#include "Options.h"

#include <gtest/gtest.h>

using kelvo::cli::readCommandLine;

TEST (Requests, MeasureRequestRefusesItsFirstBadValueInReadingOrder)
{
    // Rate, block size, level, groups, tail: the first refused one is the one reported.
    struct Case { juce::StringArray args; const char* error; };
    const Case cases[] = {
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99", "--block=0", "--fs=1" },
          "неверная частота дискретизации: --fs=1" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99", "--block=0" }, "неверный размер блока: --block=0" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=x", "--level=99" }, "неверный уровень: --level=99" },
        { { "measure", "ref#0", "--ir-tail=61", "--only=tones,x,y" }, "неизвестная группа измерений: x" },
        { { "measure", "ref#0", "--ir-tail=61" }, "неверная длина хвоста: --ir-tail=61" },
        { { "measure", "ref#0", "--ir-tail=-1e-9" }, "неверная длина хвоста: --ir-tail=-1e-9" },
        { { "measure", "ref#0", "--ir-tail=nan" }, "неверная длина хвоста: --ir-tail=nan" },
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
        readCommandLine ({ "measure", "ref#0", "--diff", "--slot-b=ref#4", "--only=tones,,sweep", "--fast", "--channel=mid",
                           "--fs=44100", "--block=256", "--level=-6", "--ir-tail=0", "--out=x.json" }),
        given));
    EXPECT_EQ (given.only, (juce::StringArray { "tones", "", "sweep" }));
    EXPECT_TRUE (given.diff && given.fast);
    EXPECT_EQ (given.channel, "mid");  // as given: the view reads anything but R, M and S as the left channel
    EXPECT_EQ (given.fs, 44100.0);
    EXPECT_EQ (given.block, 256);
    EXPECT_EQ (given.level, -6.0);
    EXPECT_EQ (given.irTail, 0.0);
    EXPECT_EQ (given.out, "x.json");
    EXPECT_EQ (given.chainB.slots, juce::StringArray { "ref#4" });

    kelvo::cli::CheckRequest check;
    ASSERT_TRUE (kelvo::cli::readCheckRequest (readCommandLine ({ "check", "ref#5", "--slot=ref#0", "--fs=96000",
                                                                  "--level=99", "--out=c.json" }), check));
    EXPECT_EQ (check.plugin, "ref#5");
    EXPECT_EQ (check.fs, 96000.0);  // the level is no check's option, and refuses nothing here
    EXPECT_EQ (check.out, "c.json");
    EXPECT_EQ (check.chain.slots, (juce::StringArray { "ref#5", "ref#0" }));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE (kelvo::cli::readCheckRequest (readCommandLine ({ "check", "ref#5", "--fs=0" }), check));
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "неверная частота дискретизации: --fs=0\n");
}
