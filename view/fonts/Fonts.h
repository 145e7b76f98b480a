#pragma once

#include <nanovg.h>

#include <vector>

/** The four faces of the window, embedded into the program, and their registration with a
    nanovg context under the names every drawing call selects:
    "sans" (Golos Text 400), "sans500" (Golos Text 500), "sans600" (Golos Text 600) and
    "mono" (Martian Mono 400). */
namespace kelvo::ui
{

/** One embedded face: the name it is registered under and its TrueType file. The bytes are
    the program's constant data and live as long as the program. */
struct EmbeddedFont
{
    const char* name;
    const unsigned char* data;
    int size; // bytes
};

/** The four faces, in the order "sans", "sans500", "sans600", "mono". */
const std::vector<EmbeddedFont>& embeddedFonts();

/** Registers the four faces with `vg`. nanovg reads the embedded bytes in place: it neither
    copies nor frees them. A face that nanovg refuses is left out (text in it draws nothing). */
void registerFonts (NVGcontext* vg);

} // namespace kelvo::ui
