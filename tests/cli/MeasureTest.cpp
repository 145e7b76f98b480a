#include "RunProcess.h"

#include <gtest/gtest.h>

TEST (MeasureCommand, RateOrBlockThatIsNotAPositiveNumberIsRefusedBeforeAnythingOpens)
{
    // Each of these would make a runner divide by zero or never finish.
    struct Case { std::string option; std::string line; };
    const Case cases[] {
        { "--fs=", "неверная частота дискретизации: --fs=" },
        { "--fs=0", "неверная частота дискретизации: --fs=0" },
        { "--fs=-48000", "неверная частота дискретизации: --fs=-48000" },
        { "--fs=abc", "неверная частота дискретизации: --fs=abc" },
        { "--fs=1e999", "неверная частота дискретизации: --fs=1e999" },
        { "--block=", "неверный размер блока: --block=" },
        { "--block=0", "неверный размер блока: --block=0" },
        { "--block=-512", "неверный размер блока: --block=-512" },
        { "--block=x", "неверный размер блока: --block=x" },
    };

    for (const auto& c : cases)
    {
        // A slot that cannot open: had the rate been accepted, the reply would name it.
        const auto r = kelvo::test::runCli ({ "measure", "/nonexistent/X.vst3", c.option });
        EXPECT_EQ (r.status, 1) << c.option;
        EXPECT_EQ (r.err, c.line + "\n") << c.option;
        EXPECT_EQ (r.out, "") << c.option;
    }
}
