#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

/** What the tests of real frames ask of a picture: colours within a tolerance, how dark a
    pixel is, and how many threads the process runs. */
namespace kelvo::test
{

inline float luminance (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

inline float luminance (unsigned rgb)
{
    return luminance (juce::Colour ((juce::uint32) (0xFF000000u | rgb)));
}

/** The pixel is the palette colour rgb (0xRRGGBB) within `tolerance` per channel. */
inline bool near (juce::Colour c, unsigned rgb, int tolerance)
{
    return std::abs (c.getRed() - (int) ((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs (c.getGreen() - (int) ((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs (c.getBlue() - (int) (rgb & 0xFF)) <= tolerance;
}

/** Threads of this process now. */
inline int threadCount()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

} // namespace kelvo::test
