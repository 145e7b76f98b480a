#include "LevelControl.h"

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
    juce::StringArray labels;
    std::vector<Act> acts;
    std::vector<int> params;
    for (size_t i = 0; i < kLevels.size(); ++i)
    {
        labels.add (num (kLevels[i], 0, true));
        acts.push_back (Act::Level);
        params.push_back ((int) i);
    }
    const float w1 = f.seg (x, y, labels, levelSelection (f.st.level), acts, params);

    NVGcontext* vg = f.vg;
    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    nvgFillColor (vg, colour (kLabel));
    nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    nvgText (vg, x + w1 + 6, y + 15, "dBFS", nullptr);
    const float t = textWidth (vg, "dBFS");

    juce::StringArray channels;
    std::vector<bool> selected;
    for (const char* c : kChannelNames)
    {
        channels.add (c);
        selected.push_back (f.st.channel == c);
    }
    const float cx = x + w1 + 6 + t + 12;
    const float w2 = f.seg (cx, y, channels, selected, { Act::Channel, Act::Channel, Act::Channel, Act::Channel }, { 0, 1, 2, 3 });
    return cx + w2 - x;
}

} // namespace kelvo::ui
