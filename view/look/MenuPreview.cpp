/*
 * Renders a fixed five-item popup menu into an image, using the look's own sizing and drawing
 * overrides, and can save that image as PNG.
 */
#include "MenuPreview.h"

#include "TextTable.h"

namespace kelvo::ui
{

juce::Image renderMenuPreview (KelvoLookAndFeel& look, Lang lang)
{
    const juce::String bypass = tr (lang, "menu.bypass");
    const juce::StringArray items { tr (lang, "menu.add"), tr (lang, "menu.addref"), "-", bypass,
                                    tr (lang, "menu.clearall") };
    constexpr int kWidth = 230;
    const int border = look.getPopupMenuBorderSize();

    juce::Array<int> heights;
    // Each item's ideal height is added to the border on both sides: border 5, four 26-high items
    // and a 9-high separator give 123, so the image is 460 by 246.
    int total = 2 * border;
    for (const auto& text : items)
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize (text, text == "-", 0, w, h);
        heights.add (h);
        total += h;
    }

    juce::Image image (juce::Image::ARGB, 2 * kWidth, 2 * total, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    look.drawPopupMenuBackground (g, kWidth, total);
    int y = border;
    for (int i = 0; i < items.size(); ++i)
    {
        // Only the second item is highlighted and given a submenu arrow; the item whose text
        // matches bypass is ticked.
        const bool second = i == 1;
        const bool separator = items[i] == "-";
        look.drawPopupMenuItem (g, { border, y, kWidth - 2 * border, heights[i] }, separator, ! separator,
                                second, items[i] == bypass, second, items[i], {}, nullptr, nullptr);
        y += heights[i];
    }
    return image;
}

bool writeMenuPreview (KelvoLookAndFeel& look, Lang lang, const juce::File& file)
{
    juce::FileOutputStream out (file, 16384);
    if (! out.openedOk())
        return false;
    // Seeking to 0 and truncating discards the old contents, because FileOutputStream opens an
    // existing file for appending.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat png;
    return png.writeImageToStream (renderMenuPreview (look, lang), out);
}

} // namespace kelvo::ui
