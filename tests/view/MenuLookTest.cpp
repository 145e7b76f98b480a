// The popup menus' look: item sizes, the colours, what a disabled or ticked entry draws, and
// the developer's menu preview a view writes when KELVO_DEV_MENU names a file.
#include "EditorTestSupport.h"
#include "KelvoLookAndFeel.h"
#include "MenuPreview.h"
#include "Palette.h"
#include "PictureChecks.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvo::test
{
namespace
{

TEST (MenuLook, ItemSizesAndColours)
{
    juce::SharedResourcePointer<ui::KelvoLookAndFeel> look;
    struct Case { const char* text; bool separator; int standard, width, height; };
    const Case cases[] = {
        { "", false, 20, 60, 26 },   // an empty text is the margins alone
        { "", false, 30, 60, 30 },   // a taller standard height is kept
        { "-", true, 20, 50, 9 },
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        look->getIdealPopupMenuItemSize (c.text, c.separator, c.standard, w, h);
        EXPECT_EQ (w, c.width) << c.text << " " << c.standard;
        EXPECT_EQ (h, c.height) << c.text << " " << c.standard;
    }
    int w = 0, h = 0;
    look->getIdealPopupMenuItemSize ("Clear chain", false, 0, w, h);
    EXPECT_GT (w, 60 + 40);
    EXPECT_EQ (look->getPopupMenuBorderSize(), 5);
    EXPECT_FLOAT_EQ (look->getPopupMenuFont().getHeight(), 14.5f);

    using PM = juce::PopupMenu;
    EXPECT_EQ (look->findColour (PM::backgroundColourId).getARGB(), 0xE6EEF0F1u);
    EXPECT_EQ (look->findColour (PM::textColourId).getARGB(), 0xFF23272Au);
    EXPECT_EQ (look->findColour (PM::headerTextColourId).getARGB(), 0xFF80868Bu);
    EXPECT_EQ (look->findColour (PM::highlightedBackgroundColourId).getARGB(), 0x1723272Au);
    EXPECT_EQ (look->findColour (PM::highlightedTextColourId).getARGB(), 0xFF23272Au);
}

/** One item, 200 x 26, drawn on white. */
juce::Image item (ui::KelvoLookAndFeel& look, bool active, bool highlighted, bool ticked, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 200, 26, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    look.drawPopupMenuItem (g, { 0, 0, 200, 26 }, false, active, highlighted, ticked, false, text, {}, nullptr, nullptr);
    return image;
}

bool hasColour (const juce::Image& image, juce::Rectangle<int> area, unsigned rgb, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), rgb, tolerance))
                return true;
    return false;
}

TEST (MenuLook, DisabledEntriesAreMutedAndNeverHighlightedTicksAreAccent)
{
    juce::SharedResourcePointer<ui::KelvoLookAndFeel> look;
    const auto plain = item (*look, true, false, false, "Add plug-in");
    const auto highlighted = item (*look, true, true, false, "Add plug-in");
    const auto disabled = item (*look, false, true, false, "Add plug-in");
    // The highlight tints the row's background; a disabled row keeps white there.
    EXPECT_NE (highlighted.getPixelAt (6, 13), plain.getPixelAt (6, 13));
    EXPECT_EQ (disabled.getPixelAt (6, 13), plain.getPixelAt (6, 13));
    // Text starts in the column after the tick's: ink when enabled, muted when not.
    const juce::Rectangle<int> text (27, 2, 80, 22);
    EXPECT_TRUE (hasColour (plain, text, ui::kInk, 24));
    EXPECT_FALSE (hasColour (disabled, text, ui::kInk, 24));
    EXPECT_TRUE (hasColour (disabled, text, ui::kMuted, 24));
    // The tick is drawn in the accent left of the text.
    const juce::Rectangle<int> tick (11, 4, 16, 18);
    EXPECT_TRUE (hasColour (item (*look, true, false, true, "Bypass"), tick, ui::kAccent, 40));
    EXPECT_FALSE (hasColour (item (*look, true, false, false, "Bypass"), tick, ui::kAccent, 40));
}

// A view started with KELVO_DEV_MENU writes the preview, 460 pixels wide and twice the
// menu's height (two borders, four items of 26 and a separator of 9), in the session's
// language; a path that cannot be written leaves the view working.
TEST (MenuLook, TheDeveloperPreviewIsWrittenInTheSessionsLanguage)
{
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile ("menu-preview");
    out.createDirectory();
    juce::Array<juce::int64> sizes;
    for (const auto lang : { ui::kRussian, ui::kEnglish })
    {
        const auto file = out.getChildFile (lang == ui::kRussian ? "menu-ru.png" : "menu-en.png");
        file.deleteFile();
        ::setenv ("KELVO_DEV_MENU", file.getFullPathName().toRawUTF8(), 1);
        ui::Session session;
        session.lang = lang;
        {
            ui::KelvoView view (session);
        }
        ::unsetenv ("KELVO_DEV_MENU");
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName();
        EXPECT_EQ (image.getWidth(), 460);
        EXPECT_EQ (image.getHeight(), 2 * (2 * 5 + 4 * 26 + 9));
        // Rounded corners: the very corner stays clear, the middle of the top edge is the border.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_TRUE (near (image.getPixelAt (230, 1), ui::kBorder, 30));
        sizes.add (file.getSize());
    }
    EXPECT_NE (sizes[0], sizes[1]); // the texts differ

    ::setenv ("KELVO_DEV_MENU", "/nonexistent/kelvo/menu.png", 1);
    {
        ui::Session session;
        ui::KelvoView view (session);
        EXPECT_FALSE (juce::File ("/nonexistent/kelvo/menu.png").exists());
    }
    ::unsetenv ("KELVO_DEV_MENU");
}

} // namespace
} // namespace kelvo::test
