#pragma once

#include <cstdint>

namespace kelvo::ui
{

// GCC 12 reports the scoped enumerators Act::Lang and Act::Chain as shadowing the session's
// types of the same names when those are declared first; a scoped enumerator is only ever
// named with its enumeration, so nothing is hidden.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wshadow"
#endif

/** What pressing a hit region does; the hit's param is its argument. The values are fixed
    (2 is unused): hit lists written for tests and tools carry them as numbers. */
enum class Act : int32_t
{
    Tab = 0,          // a tab's number in the tab table
    Lang = 1,         // 0 Russian, 1 English
    Measure = 3,      // start measuring (only while idle)
    LegendA = 4,      // show/hide chain A, leave A-B
    LegendB = 5,      // show/hide chain B, leave A-B
    Magnitude = 6,    // linear tab shows magnitude
    Phase = 7,        // linear tab shows phase
    Level = 8,        // index of the test level
    Tone = 9,         // aliasing test tone 1, 2, 3
    Chain = 10,       // chain of the single-chain views: 0 A, 1 B
    ImdView = 11,     // IMD view (Tabs.h)
    DynView = 12,     // dynamics view (Tabs.h)
    Wave = 13,        // scope waveform 0..3
    ScopeFreq = 14,   // 0, 1
    ScopeView = 15,   // scope view (Tabs.h)
    IrView = 16,      // IR view (Tabs.h)
    Channel = 17,     // 0 L, 1 R, 2 M, 3 S
    LegendDiff = 18,  // turn A-B on
    HarmView = 19,    // harmonics sub-view (Tabs.h)
    SweepRange = 20,  // 2-D sweep range 0, 1, 2
    Playing = 21,     // chain heard in the audio path: 0 A, 1 B
    Live = 22,        // toggle live re-measurement
    ChainHeader = 23, // chain
    SlotLabel = 24,   // chain * 10 + slot
    ChainRow = 25,    // chain * 10 + row
    Bypass = 26,      // chain * 10 + slot
    Remove = 27,      // chain * 10 + slot
    Editor = 28,      // chain * 10 + slot
    LibraryRow = 29,  // index into the library rows of the frame
    Search = 30,      // focus the search box
    PromoLink = 31,
    LogoLink = 32,
    UpdateLink = 33,
};

#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic pop
#endif

} // namespace kelvo::ui
