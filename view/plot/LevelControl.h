#pragma once

#include "Frame.h"

#include <array>
#include <vector>

namespace kelvo::ui
{

/** The test levels the level control offers, dBFS; Act::Level's param indexes them. */
inline constexpr std::array<double, 6> kLevels { -24, -18, -12, -6, 0, 6 };

// The Session holds a level read from outside to the range these offer.
static_assert (kLevels.front() == kMinLevel && kLevels.back() == kMaxLevel);

/** The level segments shown selected for a test level: the one within 0.01 dB of it, or none
    when the level is not one of kLevels (for example -9 set by a developer argument). */
std::vector<bool> levelSelection (double level);

/** The level and channel controls of a tab header, top-left at (x, y): six level segments
    (Act::Level, param the index into kLevels), "dBFS", and the channel segments L, R, M, S
    (Act::Channel, param 0..3), selected from the frame's State. Returns their total width.
    Leaves "sans" 11 as the current font. */
float drawLevel (Frame& f, float x, float y);

} // namespace kelvo::ui
