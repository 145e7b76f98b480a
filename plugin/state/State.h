#pragma once

#include "ChainResult.h"
#include "ModuleNotes.h"
#include "Slot.h"
#include "Tabs.h"
#include "TextTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace kelvo::ui
{

/** Targets of measurement: chain A, chain B and their difference A-B. */
inline constexpr int kTargetA = 0;
inline constexpr int kTargetB = 1;
inline constexpr int kTargetDiff = 2;

/** The measured channels, in the order the level control offers them (its Act::Channel
    param indexes this list). */
inline constexpr std::array<const char*, 4> kChannelNames { "L", "R", "M", "S" };

/** The scope's test waveforms, as State::wave numbers them: 0 sine, 1 square, 2 saw,
    3 triangle. */
inline constexpr int kWaveCount = 4;

/** The test level: the default, and the range the level control offers (dBFS). */
inline constexpr double kDefaultLevel = -12.0;
inline constexpr double kMinLevel = -24.0;
inline constexpr double kMaxLevel = 6.0;

/** The copyable settings and data of the Session: what the window shows and edits.

    A view frame, a chain rebuild and the saved-state writer each copy it whole under the
    Session's lock and work on the copy. Copying duplicates the chains and texts and shares
    the three results, which are never changed once stored.
*/
struct State
{
    int mode = kTabLinear;      // tab: its number in the tab table (Tabs.h)
    Lang lang = kRussian;       // 0 Russian, 1 English
    bool showA = true;          // chain A's curves are shown
    bool showB = true;          // chain B's curves are shown
    bool phase = false;         // the linear tab shows phase instead of magnitude
    double level = kDefaultLevel; // test level, dBFS, kMinLevel..kMaxLevel
    int aliasTone = 2;          // aliasing test tone: 1 = 1 kHz, 2 = 5 kHz, 3 = 10 kHz
    int viewChain = 0;          // chain of the single-chain views (0 A, 1 B)
    int imdView = kImdOverLevel; // IMD view: kImdOverLevel or kImdSpectrum (Tabs.h)
    int dynView = kDynStatic;   // dynamics view: kDynStatic or kDynAttackRelease
    int wave = 0;               // scope waveform: 0 sine, 1 square, 2 saw, 3 triangle
    int scopeFreq = 0;          // scope test frequency: 0 = 100 Hz, 1 = 1 kHz
    int scopeView = kScopeTime; // scope view: kScopeTime or kScopeTransfer
    int irView = kIrDecay;      // IR view: kIrDecay or kIrOctaves
    juce::String channel = kChannelNames[0]; // measured channel: "L", "R", "M" or "S"
    std::array<Chain, 2> chains;                                // A (0) and B (1)
    std::array<std::shared_ptr<const ChainResult>, 3> results;  // latest of A, B and A-B; empty = none
    bool compare = false;       // A-B comparison is on
    int harmView = kHarmThdAliasing; // harmonics sub-view: kHarmThdAliasing, kHarmSweep2D or kHarmHammer
    int sweep2dRange = 1;       // 2-D sweep display range: 0 = 80 dB, 1 = 120 dB, 2 = 160 dB
    juce::String status;        // line of the running job; empty when idle
    juce::String lastError;     // last job failure
    std::array<juce::String, 3> failures; // per target (A, B, A-B): the failure of the configuration it is at
                                // now, which live measuring leaves alone until it changes: the failed
                                // job's text as the status line shows it; empty when none
    bool inPlugin = false;      // the Session lives inside the plug-in's processor
    int playing = 0;            // chain heard in the host's signal path (0 A, 1 B)
    bool live = true;           // live re-measurement is on
    int target = 0;             // focused chain (0 A, 1 B): where the library adds a slot
    juce::String lastAdded;     // key of the slot last inserted or put
    double lastResultMs = 0.0;  // the Session's clock when the last result was stored
    std::shared_ptr<const ModuleNotes> moduleNotes; // plug-in modules being tried or refused, by path; the processor
                                                    // replaces it whole, never changes it; null: none

    /** Every field equal; results by identity, since a stored result never changes. A field
        added above must be compared here too: the view draws a frame only when this differs
        from the State its last frame showed. */
    bool operator== (const State& o) const
    {
        return mode == o.mode && lang == o.lang && showA == o.showA && showB == o.showB && phase == o.phase
            && level == o.level && aliasTone == o.aliasTone && viewChain == o.viewChain && imdView == o.imdView
            && dynView == o.dynView && wave == o.wave && scopeFreq == o.scopeFreq && scopeView == o.scopeView
            && irView == o.irView && channel == o.channel && chains == o.chains && results == o.results
            && compare == o.compare && harmView == o.harmView && sweep2dRange == o.sweep2dRange
            && status == o.status && lastError == o.lastError && failures == o.failures && inPlugin == o.inPlugin
            && playing == o.playing
            && live == o.live && target == o.target && lastAdded == o.lastAdded && lastResultMs == o.lastResultMs
            && moduleNotes == o.moduleNotes;
    }
    bool operator!= (const State& o) const { return ! operator== (o); }
};

/** True when either chain is active (isActiveChain): something is there to measure. */
inline bool hasActiveChain (const State& st)
{
    return isActiveChain (st.chains[0]) || isActiveChain (st.chains[1]);
}

/** True when an A-B result is wanted: comparing is on and both chains are active. */
inline bool comparesChains (const State& st)
{
    return st.compare && isActiveChain (st.chains[0]) && isActiveChain (st.chains[1]);
}

} // namespace kelvo::ui
