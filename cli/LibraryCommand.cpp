#include "Commands.h"
#include "ConsoleSafe.h"
#include "Library.h"
#include "Options.h"

#include <cstdio>

namespace kelvo::cli
{

namespace
{

/** Left-aligns `text` in `width` bytes, as printf's "%-Ns" does: UTF-8 text counts its bytes.
    Names come from the bundles: their control characters are shown escaped (consoleSafe()). */
std::string padded (const juce::String& text, size_t width)
{
    std::string s = consoleSafe (text);
    if (s.size() < width)
        s.append (width - s.size(), ' ');
    return s;
}

const char* formats (const ui::LibEntry& e)
{
    if (e.vst3.isEmpty())
        return "AU";
    return e.au.isNotEmpty() ? "VST3, AU" : "VST3";
}

} // namespace

std::string libraryListing (const std::vector<ui::LibEntry>& entries)
{
    std::string text;
    for (const auto& e : entries)
        text += padded (e.vendor, 22) + " | " + padded (e.name, 34) + " | " + formats (e) + "\n";
    return text;
}

int library()
{
    auto& lib = ui::library();
    if (! lib.scanned)
        lib.scan();

    const std::string text = libraryListing (lib.entries);
    std::fwrite (text.data(), 1, text.size(), stdout);
    return kExitOk;
}

} // namespace kelvo::cli
