#pragma once

#include "Slot.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

/** The session as the host keeps it in its project: one "KelvoSession" element in the
    framework's XML-in-a-block wrapping, with the settings, both chains, the editor size and
    each hosted plug-in's state ("SlotState", its bytes in the framework's memory-block text).

    A project file is outside input: anyone can hand the plug-in a block. Everything here
    reads it so that no block can crash the host, read out of range or cost more than a real
    session would: a block is unwrapped only when its text is no larger than what two full
    chains with their states can take (kMaxSessionTextBytes), holds no more elements and
    attributes than a session has with room to spare, and is no deeper than kMaxSessionDepth
    (the framework's parser recurses once per level, so a deep enough block would overflow the
    stack of whatever thread the host calls from); all of that is checked on the bytes before
    anything is copied or parsed. Bytes that are not UTF-8 become U+FFFD before the parser sees
    them, since the framework's text walker steps over a string's end when the text stops
    inside a multi-byte character. A state blob is decoded only when the byte count it claims
    is what its text holds. */
namespace kelvo::ui
{

/** The largest hosted plug-in state a session keeps: far beyond what effects save (parameters
    take kilobytes; an embedded impulse response or amplifier model a few megabytes). The writer
    leaves out a larger state, so that the rest of the session still loads; the reader drops
    one. */
inline constexpr size_t kMaxSlotStateBytes = size_t (8) << 20;

/** Characters of the memory-block text of kMaxSlotStateBytes: the count, ".", six bits each. */
inline constexpr size_t kMaxSlotStateTextBytes = 10 + 1 + (kMaxSlotStateBytes * 8 + 5) / 6;

/** The largest XML text a session block may hold: two full chains with a state of the largest
    size in every slot, and a mebibyte for the settings, paths and labels. */
inline constexpr juce::int64 kMaxSessionTextBytes = juce::int64 (2 * kMaxSlots * kMaxSlotStateTextBytes) + (juce::int64 (1) << 20);

/** The most elements a session block may hold. The writer makes at most 27 (the session, two
    chains, six slots and six states each); the margin is for children a later version may
    add. Each element costs the parser far more than its text, so their number is what keeps a
    forged block cheap. */
inline constexpr int kMaxSessionElements = 256;

/** The most attributes a session block may hold (the writer makes at most 93), for the same
    reason. */
inline constexpr int kMaxSessionAttributes = 1024;

/** The deepest nesting of elements a session block may have. The writer makes three levels
    (session, chain, slot); the margin leaves room for children a later version may add. */
inline constexpr int kMaxSessionDepth = 16;

/** The tag of the session's element; a block whose element has another is no session. */
inline constexpr const char* kSessionTag = "KelvoSession";

/** The session's attribute with the latency, in samples, that the processor reported for the
    chain it played when the session was saved: what a host that loads the project is told at
    once, before the hosted plug-ins are made again. Projects saved before it was written lack
    it and load as they always did. */
inline constexpr const char* kLatencyAttribute = "latency";

/** The largest saved latency a session block is taken at: 2^22 samples, some 87 s at 48 kHz
    and 5 s at 768 kHz, far beyond a chain of six look-ahead plug-ins. The processor keeps a
    bypass line that long, 32 MiB, for it; a forged value beyond it is dropped. */
inline constexpr int kMaxSavedLatencySamples = 1 << 22;

/** Where each "Slot" of a loaded chain went: for chain c, the slot written at position i is
    at position positions[c][i] of the loaded chain, or nowhere (-1) when it was dropped. */
using SlotPositions = std::array<std::vector<int>, 2>;

/** One hosted plug-in's saved state, as the restore hands it to the instance of (chain, slot). */
struct SavedSlotState
{
    int chain = 0;
    int slot = 0;
    juce::MemoryBlock data;
};

/** The element inside a block in the framework's XML-in-a-block wrapping; null when the block
    is not that wrapping, its XML text is larger than kMaxSessionTextBytes, is not
    isPlainSessionText, or does not parse. Never reads outside the block. */
std::unique_ptr<juce::XmlElement> readSessionBlock (const void* data, int sizeInBytes);

/** Wraps `session` into `block` as the framework does (replacing what the block held). */
void writeSessionBlock (const juce::XmlElement& session, juce::MemoryBlock& block);

/** True when the `length` bytes of XML text at `text` hold no element nested deeper than
    kMaxSessionDepth, no more than kMaxSessionElements elements and kMaxSessionAttributes
    attributes, and nothing but elements, attributes and text after an optional leading XML
    declaration. Reads exactly those bytes (a zero among them is read as any other byte). Errs
    towards refusing: text the framework's parser would read as smaller or shallower may be
    refused, never the other way round. */
bool isPlainSessionText (const char* text, size_t length);

/** The latency saved in `session` (kLatencyAttribute): none when the attribute is missing,
    is not plain decimal digits, or is above kMaxSavedLatencySamples. */
std::optional<int> readSavedLatency (const juce::XmlElement& session);

/** The bytes of a memory-block text ("count.characters", the framework's encoding). False,
    with `data` emptied, when the count is not plain decimal digits, or the characters are not
    exactly the number that encodes that many bytes, or one is outside the encoding's
    alphabet, or the count is above kMaxSlotStateBytes: a forged count never becomes an
    allocation. */
bool decodeBlockText (const juce::String& text, juce::MemoryBlock& data);

/** Appends one "SlotState" child with "chain", "slot" and "data"; a state larger than
    kMaxSlotStateBytes is left out (false), since no reader would take the block it is in. */
bool addSlotState (juce::XmlElement& session, int chain, int slot, const juce::MemoryBlock& data);

/** The "SlotState" children of `session` in document order, moved to where their slots went
    (`positions`); a state whose chain is not 0 or 1, or whose slot was not loaded, is left
    out. Missing "chain" or "slot" read as 0; data that does not decode gives an empty block. */
std::vector<SavedSlotState> readSlotStates (const juce::XmlElement& session, const SlotPositions& positions);

} // namespace kelvo::ui
