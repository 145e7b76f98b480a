#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo::ui
{

/** The look of the view's popup menus, matching the OpenGL-drawn window: its palette,
    rounded corners, the Golos Text faces and an accent tick. Only the menu drawing differs
    from the framework's look. One instance is shared by every view of the process
    (juce::SharedResourcePointer); menus draw with it in software on the message thread. */
class KelvoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KelvoLookAndFeel();
    ~KelvoLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& name) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;

private:
    juce::Typeface::Ptr regular; // Golos Text 400
    juce::Typeface::Ptr medium;  // Golos Text 500
};

} // namespace kelvo::ui
