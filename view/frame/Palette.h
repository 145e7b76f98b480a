#pragma once

#include <nanovg.h>

/** The window's colours, as 0xRRGGBB, opaque unless a drawing says otherwise. Nothing paints
    a background for the bars: the whole window is kClear, with separator lines. */
namespace kelvo::ui
{

inline constexpr unsigned kInk       = 0x23272A; // main text, selected items, chain B in the panel, first band
inline constexpr unsigned kSecondary = 0x4E5459; // secondary text, titles of panel sections
inline constexpr unsigned kLabel     = 0x80868B; // labels, captions, unselected tabs and segments, icons
inline constexpr unsigned kMuted     = 0xA7ACB0; // row numbers, version, empty rows, bypassed slots
inline constexpr unsigned kAccent    = 0xB5432F; // chain A, the Measure button, links, warnings, the selected tab bar
inline constexpr unsigned kChainB    = 0x3A3F44; // chain B curves
inline constexpr unsigned kBorder    = 0xC2C7CA; // outlines
inline constexpr unsigned kSeparator = 0xCDD1D3; // separator lines, segment outlines, the live switch when off
inline constexpr unsigned kSelected  = 0xD5D9DB; // selected segment, selected row, drop target
inline constexpr unsigned kGridMajor = 0xDCDFE1; // major grid lines
inline constexpr unsigned kGridMinor = 0xE7E9EA; // minor grid lines
inline constexpr unsigned kHover     = 0xDDE1E3; // hover fill, focused chain header
inline constexpr unsigned kPlotFill  = 0xEEF0F1; // plot and segment backgrounds, search box
inline constexpr unsigned kClear     = 0xE4E7E8; // window background, the OpenGL clear colour
inline constexpr unsigned kZeroLine  = 0xC8CCCF; // 0 dB reference line

/** A palette entry (or any 0xRRGGBB) as a nanovg colour, alpha 0..255. */
inline NVGcolor colour (unsigned rgb, int alpha = 255)
{
    return nvgRGBA ((unsigned char) ((rgb >> 16) & 0xFF),
                    (unsigned char) ((rgb >> 8) & 0xFF),
                    (unsigned char) (rgb & 0xFF),
                    (unsigned char) alpha);
}

} // namespace kelvo::ui
