/*
 * Popup-menu drawing on top of LookAndFeel_V4. The constructor loads two embedded faces and stores
 * the palette colours, which the draw overrides read back with findColour. Each item is laid out
 * left to right: a fixed tick column, the label, then an optional submenu arrow at the right. The
 * size and border overrides give the geometry the framework uses to place items before it calls
 * the draw methods.
 */
#include "KelvoLookAndFeel.h"

#include "Fonts.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

juce::Colour opaque (unsigned rgb) { return juce::Colour ((juce::uint32) (0xFF000000u | rgb)); }

// Searches the embedded font table by name; no match gives null, and fontOf then falls back to a
// default font of the same height.
juce::Typeface::Ptr embeddedFace (const char* name)
{
    for (const auto& f : embeddedFonts())
        if (juce::String (f.name) == name)
            return juce::Typeface::createSystemTypefaceFor (f.data, (size_t) f.size);
    return nullptr;
}

juce::Font fontOf (const juce::Typeface::Ptr& face, float height)
{
    return face != nullptr ? juce::Font (face).withHeight (height) : juce::Font (height);
}

} // namespace

KelvoLookAndFeel::KelvoLookAndFeel()
    : regular (embeddedFace ("sans")),
      medium (embeddedFace ("sans500"))
{
    using PM = juce::PopupMenu;
    // The top byte is alpha: 0xE6 leaves the background about 90% opaque, and 0x17 below makes the
    // highlight a faint wash of kInk.
    setColour (PM::backgroundColourId, juce::Colour ((juce::uint32) (0xE6000000u | kPlotFill)));
    setColour (PM::textColourId, opaque (kInk));
    setColour (PM::headerTextColourId, opaque (kLabel));
    setColour (PM::highlightedBackgroundColourId, juce::Colour ((juce::uint32) (0x17000000u | kInk)));
    setColour (PM::highlightedTextColourId, opaque (kInk));
}

KelvoLookAndFeel::~KelvoLookAndFeel() = default;

void KelvoLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The half-pixel inset puts the one-pixel border stroke on whole pixels; max keeps a 0- or
    // 1-pixel menu from giving negative sizes.
    const juce::Rectangle<float> r (0.5f, 0.5f, (float) std::max (0, width - 1), (float) std::max (0, height - 1));
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (r, 7.0f);
    g.setColour (opaque (kBorder));
    g.drawRoundedRectangle (r, 7.0f, 1.0f);
}

void KelvoLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutText,
                                          const juce::Drawable*, const juce::Colour* textColour)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isSeparator)
    {
        g.setColour (opaque (kSeparator));
        g.fillRect (x + 10, y + h / 2, std::max (0, w - 20), 1);
        return;
    }

    // The row is inset 3 on each side and 1 at top and bottom, so a 200-by-26 item gives 194 by
    // 24, centred at y + 13.
    const float hh = (float) std::max (0, h - 2);
    const juce::Rectangle<float> r ((float) (x + 3), (float) (y + 1), (float) std::max (0, w - 6), hh);
    if (isHighlighted && isActive)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRoundedRectangle (r, 4.0f);
    }

    juce::Colour colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    // A disabled item uses kMuted even when the caller supplied a colour.
    if (! isActive)
        colour = opaque (kMuted);

    float tx = r.getX() + 8.0f;
    const float cy = r.getY() + hh / 2.0f;
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle rounded = juce::PathStrokeType::rounded;

    if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath (tx + 2, cy);
        tick.lineTo (tx + 6, cy + 4);
        tick.lineTo (tx + 12, cy - 4);
        g.setColour (opaque (kAccent));
        g.strokePath (tick, juce::PathStrokeType (1.6f, curved, rounded));
    }

    // The tick's column stays reserved whether or not a tick is drawn.
    float a = std::max (0.0f, r.getWidth() - 16.0f);
    // Example: a 194-wide row gives a = 178; the column takes 16 and leaves 162, and a submenu
    // arrow takes 12 more, leaving 150.
    const float column = std::min (a, 16.0f);
    tx += column;
    a -= column;

    if (hasSubMenu)
    {
        // The arrow takes the last 12 points of the remaining width, so the label and shortcut
        // boxes end before it.
        const float aw = std::min (a, 12.0f);
        const float ax = tx + a - aw;
        juce::Path arrow;
        arrow.startNewSubPath (ax + 3, cy - 4.5f);
        arrow.lineTo (ax + 7.5f, cy);
        arrow.lineTo (ax + 3, cy + 4.5f);
        g.setColour (opaque (kLabel));
        g.strokePath (arrow, juce::PathStrokeType (1.4f, curved, rounded));
        a -= aw;
    }

    g.setFont (getPopupMenuFont());
    g.setColour (colour);
    g.drawFittedText (text, (int) std::lround (tx), (int) std::lround (r.getY()), (int) std::lround (a),
                      (int) std::lround (hh), juce::Justification::centredLeft, 1, 0.0f);

    if (shortcutText.isNotEmpty())
    {
        g.setColour (opaque (kLabel));
        g.drawText (shortcutText, juce::Rectangle<float> (tx, r.getY(), a, hh), juce::Justification::centredRight, true);
    }
}

void KelvoLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   const juce::String& name)
{
    // Headers use the medium face at 12.5, inset 11 on each side and aligned to the bottom of
    // their area.
    g.setFont (fontOf (medium, 12.5f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    g.drawFittedText (name, area.getX() + 11, area.getY(), std::max (0, area.getWidth() - 22),
                      std::max (0, area.getHeight()), juce::Justification::bottomLeft, 1, 0.0f);
}

juce::Font KelvoLookAndFeel::getPopupMenuFont()
{
    return fontOf (regular, 14.5f);
}

void KelvoLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                  int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }
    // Items are at least 26 high; the width is the label's measured width plus 60 for the padding,
    // tick column and arrow.
    idealHeight = std::max (standardMenuItemHeight, 26);
    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 60;
}

int KelvoLookAndFeel::getPopupMenuBorderSize()
{
    return 5;
}

} // namespace kelvo::ui
