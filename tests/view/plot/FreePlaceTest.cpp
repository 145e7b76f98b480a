// The rule of floating texts: a text stays where it is put unless that place is taken or
// outside its region, and then moves to the nearest free place.
#include "FreePlace.h"

#include <gtest/gtest.h>
#include <nanovg.h>

#include <cmath>
#include <random>

namespace kelvo::ui
{
namespace
{

using R = juce::Rectangle<float>;

const R kBounds { 0, 0, 400, 300 };

TEST (FreePlace, NearestFreePlaces)
{
    struct Case
    {
        const char* what;
        R wanted;
        TakenList taken;
        std::optional<R> place;
    };
    const Case cases[] = {
        { "free where it stands", { 100, 100, 40, 14 }, { { 0, 0, 50, 50 } }, R (100, 100, 40, 14) },
        { "touching a taken text is free", { 100, 100, 40, 14 }, { { 140, 100, 20, 14 }, { 100, 114, 40, 14 } },
          R (100, 100, 40, 14) },
        { "overlapping the top of a text: up", { 100, 100, 40, 14 }, { { 90, 110, 60, 14 } }, R (100, 96, 40, 14) },
        { "overlapping the bottom of a text: down", { 100, 100, 40, 14 }, { { 90, 90, 60, 14 } }, R (100, 104, 40, 14) },
        { "a wide, low text: sideways is nearer", { 100, 100, 40, 14 }, { { 135, 80, 60, 60 } }, R (95, 100, 40, 14) },
        { "equal ways up and down: up", { 100, 100, 40, 14 }, { { 90, 100, 60, 14 } }, R (100, 86, 40, 14) },
        { "blocked above by the bounds: down", { 100, 0, 40, 14 }, { { 90, 0, 60, 10 } }, R (100, 10, 40, 14) },
        { "past the right edge: in", { 380, 100, 40, 14 }, {}, R (360, 100, 40, 14) },
        { "above the top: in", { 100, -5, 40, 14 }, {}, R (100, 0, 40, 14) },
        { "over two texts: past the nearer end", { 100, 100, 40, 14 }, { { 100, 90, 40, 14 }, { 100, 105, 40, 14 } },
          R (100, 119, 40, 14) },
        // Straight up, down, left and right are all blocked or far: the nearest place is off a
        // corner of one text and on the edge of another.
        { "boxed in: past a corner", { 100, 100, 40, 14 },
          { { 80, 90, 80, 30 }, { 60, 120, 100, 60 }, { 60, 40, 100, 50 }, { 160, 95, 50, 30 }, { 0, 0, 60, 300 } },
          R (160, 81, 40, 14) },
        { "larger than the bounds", { 0, 0, 500, 14 }, {}, std::nullopt },
        { "no free place at all", { 100, 100, 40, 14 }, { kBounds }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto place = nearestFreePlace (c.wanted, c.taken, kBounds);
        ASSERT_EQ (place.has_value(), c.place.has_value());
        if (place)
        {
            EXPECT_EQ (*place, *c.place);
            EXPECT_TRUE (isFreePlace (*place, c.taken, kBounds));
        }
    }
}

// Against a search of every place on a 0.5 px grid: the rule's place is free and no farther
// from the wanted one than any free place the search finds, in every scattering of texts.
TEST (FreePlace, NoFreePlaceIsNearer)
{
    std::mt19937 random (31);
    const auto uniform = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const R bounds { 0, 0, 120, 80 };
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE (round);
        TakenList taken;
        for (int i = 0, n = (int) uniform (1, 7); i < n; ++i)
            taken.push_back ({ std::round (uniform (0, 100) * 2) / 2, std::round (uniform (0, 70) * 2) / 2,
                               std::round (uniform (4, 40) * 2) / 2, std::round (uniform (4, 30) * 2) / 2 });
        const R wanted { std::round (uniform (-10, 110) * 2) / 2, std::round (uniform (-10, 75) * 2) / 2, 24, 12 };

        float nearest = -1;
        for (float x = 0; x <= bounds.getRight() - wanted.getWidth(); x += 0.5f)
            for (float y = 0; y <= bounds.getBottom() - wanted.getHeight(); y += 0.5f)
                if (isFreePlace ({ x, y, wanted.getWidth(), wanted.getHeight() }, taken, bounds))
                {
                    const float d = std::hypot (x - wanted.getX(), y - wanted.getY());
                    nearest = nearest < 0 ? d : std::min (nearest, d);
                }

        const auto place = nearestFreePlace (wanted, taken, bounds);
        ASSERT_EQ (place.has_value(), nearest >= 0);
        if (! place)
            continue;
        EXPECT_TRUE (isFreePlace (*place, taken, bounds));
        EXPECT_LE (std::hypot (place->getX() - wanted.getX(), place->getY() - wanted.getY()), nearest + 1e-3f);
    }
}

TEST (FreePlace, PlaceTextTakesItsPlace)
{
    TakenList taken { { 90, 110, 60, 14 } };
    EXPECT_EQ (placeText ({ 100, 100, 40, 14 }, taken, kBounds), juce::Point<float> (0, -4));
    ASSERT_EQ (taken.size(), 2u);
    EXPECT_EQ (taken[1], R (100, 96, 40, 14));

    // With nowhere free the text keeps its own place (and takes it).
    TakenList full { kBounds };
    EXPECT_EQ (placeText ({ 100, 100, 40, 14 }, full, kBounds), juce::Point<float> (0, 0));
    EXPECT_EQ (full.back(), R (100, 100, 40, 14));
}

TEST (FreePlace, TextPlaceFollowsTheAlignment)
{
    // 11 px text 50 wide on baseline 100: 2 px either side, 11 above the baseline, 3 below.
    EXPECT_EQ (textPlace (200, 100, 50, 11, NVG_ALIGN_LEFT), R (198, 89, 54, 14));
    EXPECT_EQ (textPlace (200, 100, 50, 11, NVG_ALIGN_CENTER), R (173, 89, 54, 14));
    EXPECT_EQ (textPlace (200, 100, 50, 11, NVG_ALIGN_RIGHT), R (148, 89, 54, 14));
    EXPECT_EQ (textPlace (200, 100, 50, 10, NVG_ALIGN_LEFT).getHeight(), 13);
}

} // namespace
} // namespace kelvo::ui
