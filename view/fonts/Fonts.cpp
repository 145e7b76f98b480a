#include "Fonts.h"

#include <KelvoFonts.h>

namespace kelvo::ui
{

const std::vector<EmbeddedFont>& embeddedFonts()
{
    static const std::vector<EmbeddedFont> fonts {
        { "sans",    reinterpret_cast<const unsigned char*> (KelvoFonts::GolosText400_ttf),   KelvoFonts::GolosText400_ttfSize },
        { "sans500", reinterpret_cast<const unsigned char*> (KelvoFonts::GolosText500_ttf),   KelvoFonts::GolosText500_ttfSize },
        { "sans600", reinterpret_cast<const unsigned char*> (KelvoFonts::GolosText600_ttf),   KelvoFonts::GolosText600_ttfSize },
        { "mono",    reinterpret_cast<const unsigned char*> (KelvoFonts::MartianMono400_ttf), KelvoFonts::MartianMono400_ttfSize },
    };
    return fonts;
}

void registerFonts (NVGcontext* vg)
{
    for (const auto& font : embeddedFonts())
        // nanovg's interface takes a writable pointer, but the rasteriser only reads the bytes;
        // freeData 0 keeps them ours.
        nvgCreateFontMem (vg, font.name, const_cast<unsigned char*> (font.data), font.size, 0);
}

} // namespace kelvo::ui
