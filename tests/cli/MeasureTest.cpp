#include "RunProcess.h"

#include <gtest/gtest.h>

TEST (MeasureCommand, BadRateOrBlockIsOneLineAndStatusOneBeforeAnythingOpens)
{
    // Which texts are refused is the option readers' business; here the command must stop
    // at once: had it gone on, the slot that cannot open would be named as well.
    struct Case { std::string option; std::string line; };
    const Case cases[] {
        { "--fs=0", "неверная частота дискретизации: --fs=0" },
        { "--fs=", "неверная частота дискретизации: --fs=" },
        { "--block=-512", "неверный размер блока: --block=-512" },
    };

    for (const auto& c : cases)
    {
        const auto r = kelvo::test::runCli ({ "measure", "/nonexistent/X.vst3", c.option });
        EXPECT_EQ (r.status, 1) << c.option;
        EXPECT_EQ (r.err, c.line + "\n") << c.option;
        EXPECT_EQ (r.out, "") << c.option;
    }
}
