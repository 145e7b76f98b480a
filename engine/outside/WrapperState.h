#pragma once

#include "TextBounds.h"

#include <cstddef>

/** The section the framework's VST3 wrapper appends to a plug-in's own state, checked before
    the wrapper reads it.

    A state block comes from the host's project, so it may hold any bytes. When the wrapper
    saves, it appends to the plug-in's bytes an 8-byte zero, a private section (a value tree
    in the framework's binary form, holding the wrapper's bypass switch), the section's size
    as 8 bytes little-endian, and the identifier "JUCEPrivateData". When it loads, it trusts
    that size and that value tree: a forged size makes it read far outside the block, and the
    value tree's reader preallocates, loops and recurses by whatever counts the bytes claim.
    Every plug-in built here compiles the wrapper with these checks in front of both reads
    (cmake/KelvoPluginWrapper.cmake), so this header includes nothing of the framework: the
    wrapper's source includes it first. */
namespace kelvo
{

/** True when the `size` bytes at `block` end with a private section that fits in them: the
    identifier (`identifier`, a zero-terminated text) as the last bytes, and before it a size
    that leaves room for the section and its leading 8 bytes. Otherwise the block holds no
    private section, and the wrapper hands it to the plug-in whole, as it does a block saved
    without one. Reads only those bytes. */
bool endsWithPrivateSection (const char* block, size_t size, const char* identifier);

/** The bounds of a private section's value tree: the wrapper writes one tree with one
    property, some forty bytes. */
inline constexpr TextBounds kPrivateSectionBounds { size_t (1) << 16, 16, 1024, 0 };

/** True when the framework's value-tree reader, given the `size` bytes at `data`, stays within
    `bounds`: at most `bounds.bytes` bytes, trees and values nested at most `bounds.nesting`
    deep, and at most `bounds.elements` properties, children and array values read or made
    room for (a count the bytes claim is what the reader allocates and loops by, whether or
    not the bytes hold that many). Walks the bytes exactly as that reader does, allocating
    nothing but the names it reads. */
bool withinValueTreeBounds (const void* data, size_t size, const TextBounds& bounds);

} // namespace kelvo
