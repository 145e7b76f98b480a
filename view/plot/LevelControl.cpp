/*
 * Builds the level and channel segment controls of a tab header from the State. levelSelection
 * marks which kLevels entry matches the current level. drawLevel then lays out, left to right, the
 * level segments, the "dBFS" caption and the channel segments, each segment carrying its Act and
 * its index.
 */
#include "LevelControl.h"

#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"

#include <cmath>

namespace kelvo::ui
{

std::vector<bool> levelSelection (double level)
{
    std::vector<bool> selected;
    for (double l : kLevels)
        selected.push_back (std::abs (level - l) < 0.01);
    return selected;
}

float drawLevel (Frame& f, float x, float y)
{
    const auto selection = levelSelection (f.st.level);
    std::vector<Segment> levels;
    for (size_t i = 0; i < kLevels.size(); ++i)
        levels.push_back ({ num (kLevels[i], 0, true), selection[i], Act::Level, (int) i });
    const float w1 = f.seg (x, y, levels);

    NVGcontext* vg = f.vg;
    drawText (vg, kFaceRegular, kTextLabel, x + w1 + 6, y + 15, "dBFS", kLabel, NVG_ALIGN_LEFT);
    // The caption's width, measured in the font drawText just set, places the channel segments 12
    // px after it.
    const float t = textWidth (vg, "dBFS");

    std::vector<Segment> channels;
    for (size_t i = 0; i < kChannelNames.size(); ++i)
        channels.push_back ({ kChannelNames[i], f.st.channel == kChannelNames[i], Act::Channel, (int) i });
    const float cx = x + w1 + 6 + t + 12;
    const float w2 = f.seg (cx, y, channels);
    // The width runs from x to the right end of the channel segments.
    return cx + w2 - x;
}

} // namespace kelvo::ui
