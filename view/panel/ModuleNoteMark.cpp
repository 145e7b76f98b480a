/*
 * Draws a module note's word, chosen by the frame's language, right-aligned at the given point and
 * reports how much name room the word and a 6 px gap leave.
 */
#include "ModuleNoteMark.h"

#include "FrameDraw.h"
#include "Palette.h"

#include <algorithm>

namespace kelvo::ui
{

float drawModuleNote (Frame& f, float right, float baseline, float room, ModuleNote note)
{
    constexpr float kGap = 6;
    const juce::String word = moduleNoteWord (f.st.lang, note);
    setFont (f.vg, kFaceRegular, kTextLabel);
    const float width = textWidth (f.vg, word);
    drawText (f.vg, kFaceRegular, kTextLabel, right, baseline, word, note == ModuleNote::checking ? kLabel : kAccent,
              NVG_ALIGN_RIGHT);
    // Never negative: with room 50 and a word 48 wide the result is 0, not -4.
    return std::max (0.0f, room - width - kGap);
}

} // namespace kelvo::ui
