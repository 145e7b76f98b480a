// Which region a press lands on, and whether a region of the last frame still names
// something when the press is acted on.
#include "HitParams.h"
#include "RefSlots.h"
#include "Session.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

Hit hitAt (float x, float y, float w, float h, Act act, int param = 0)
{
    return { { x, y, w, h }, act, param };
}

// Left and top edges belong to a region, right and bottom do not; of overlapping regions the
// one pushed last (drawn on top) wins.
TEST (FindHit, EdgesAndTheLastRegionWins)
{
    const std::vector<Hit> hits { hitAt (0, 0, 100, 20, Act::ChainRow, 0),
                                  hitAt (80, 0, 20, 20, Act::Remove, 0),
                                  hitAt (200, 0, 10, 10, Act::Tab, 4) };
    struct Case { float x, y; std::optional<Act> act; };
    const Case cases[] = {
        { 0, 0, Act::ChainRow },      // top-left corner is inside
        { 79.9f, 19.9f, Act::ChainRow },
        { 80, 5, Act::Remove },       // the later region lies on top
        { 99.9f, 5, Act::Remove },
        { 100, 5, std::nullopt },     // right edge excluded
        { 50, 20, std::nullopt },     // bottom edge excluded
        { 205, 5, Act::Tab },
        { -0.1f, 5, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        const auto found = findHit (hits, { c.x, c.y });
        ASSERT_EQ (found.has_value(), c.act.has_value());
        if (found)
        {
            EXPECT_EQ (found->act, *c.act);
        }
    }
    EXPECT_FALSE (findHit ({}, { 1, 1 }).has_value()); // a press before any frame
}

TEST (HitParams, ChainAndIndexOfAParam)
{
    struct Case { int param, chain, index; };
    for (const auto& c : { Case { 0, 0, 0 }, Case { 5, 0, 5 }, Case { 13, 1, 3 }, Case { 27, 2, 7 }, Case { -1, -1, -1 } })
    {
        const auto at = splitChainParam (c.param);
        EXPECT_EQ (at.chain, c.chain) << c.param;
        EXPECT_EQ (at.index, c.index) << c.param;
    }
}

// A frame drew chain A with three slots and a library list of four rows; since then slot 2
// of A was removed and the list shrank to three rows. Every param that indexes something is
// checked against the State and the rows of the moment of the press.
TEST (HitParams, StaleParamsAreRefused)
{
    State st;
    st.chains[0] = { Session::refSlot (0), Session::refSlot (3) };  // was three slots
    st.chains[1] = {};
    const size_t libraryRows = 3;                                    // was four

    struct Case { Act act; int param; bool valid; };
    const Case cases[] = {
        { Act::Tab, 0, true }, { Act::Tab, 8, true }, { Act::Tab, 9, false }, { Act::Tab, -1, false },
        { Act::Lang, 1, true }, { Act::Lang, 2, false },
        { Act::Level, 0, true }, { Act::Level, kLevelCount - 1, true }, { Act::Level, kLevelCount, false },
        { Act::Tone, 0, false }, { Act::Tone, 1, true }, { Act::Tone, 3, true }, { Act::Tone, 4, false },
        { Act::Channel, 3, true }, { Act::Channel, 4, false }, { Act::Wave, 3, true }, { Act::Wave, -1, false },
        { Act::HarmView, 2, true }, { Act::HarmView, 3, false }, { Act::SweepRange, 3, false },
        { Act::Chain, 1, true }, { Act::Chain, 2, false }, { Act::Playing, 2, false }, { Act::ChainHeader, -1, false },
        { Act::ImdView, 1, true }, { Act::DynView, 2, false }, { Act::ScopeFreq, 1, true }, { Act::ScopeView, 2, false },
        { Act::IrView, 1, true },
        // Slots that exist now: A0, A1; A2 went, B is empty, there is no chain 2.
        { Act::Remove, 0, true }, { Act::Remove, 1, true }, { Act::Remove, 2, false },
        { Act::Bypass, 2, false }, { Act::Editor, 2, false }, { Act::SlotLabel, 2, false },
        { Act::Editor, 10, false }, { Act::Remove, 21, false }, { Act::Remove, -1, false },
        // A chain row is a drop position: any of the six rows of either chain.
        { Act::ChainRow, 5, true }, { Act::ChainRow, 15, true }, { Act::ChainRow, 16, false }, { Act::ChainRow, 20, false },
        { Act::LibraryRow, 2, true }, { Act::LibraryRow, 3, false }, { Act::LibraryRow, -1, false },
        // Acts without an argument.
        { Act::Measure, 0, true }, { Act::Measure, 77, true }, { Act::LegendA, 0, true }, { Act::LegendDiff, 0, true },
        { Act::Live, 0, true }, { Act::Search, 0, true }, { Act::PromoLink, 0, true }, { Act::UpdateLink, 0, true },
        // Values outside the enumeration.
        { static_cast<Act> (2), 0, false }, { static_cast<Act> (34), 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (hitParamValid ({ {}, c.act, c.param }, st, libraryRows), c.valid)
            << "act " << (int) c.act << " param " << c.param;
}

} // namespace
} // namespace kelvo::ui
