#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

/** The session as the host keeps it in its project: one "KelvoSession" element in the
    framework's XML-in-a-block wrapping, with the settings, both chains, the editor size and
    each hosted plug-in's state ("SlotState", its bytes in the framework's memory-block text).

    A project file is outside input: anyone can hand the plug-in a block. Everything here
    reads it so that no block can crash the host, read out of range or allocate without
    bound: a block is unwrapped only when it is no larger than kMaxSessionTextBytes and no
    deeper than kMaxSessionDepth (the framework's parser recurses once per level, so a deep
    enough block would overflow the stack of whatever thread the host calls from), and a state
    blob is decoded only when the byte count it claims is what its text holds. */
namespace kelvo::ui
{

/** The largest XML text a session block may hold: far beyond any session of two six-slot
    chains with their plug-ins' states, far below what would strain a host's memory. */
inline constexpr juce::int64 kMaxSessionTextBytes = juce::int64 (256) << 20;

/** The deepest nesting of elements a session block may have. The writer makes three levels
    (session, chain, slot); the margin leaves room for children a later version may add. */
inline constexpr int kMaxSessionDepth = 16;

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
    is not that wrapping, its XML text is larger than kMaxSessionTextBytes or nested deeper
    than kMaxSessionDepth, holds a document type, a comment or a processing instruction
    (none of which the writer makes), or does not parse. Never reads outside the block. */
std::unique_ptr<juce::XmlElement> readSessionBlock (const void* data, int sizeInBytes);

/** Wraps `session` into `block` as the framework does (replacing what the block held). */
void writeSessionBlock (const juce::XmlElement& session, juce::MemoryBlock& block);

/** True when the UTF-8 text, read up to its first zero byte, has no element nested deeper
    than `limit` and nothing but elements, attributes and text after an optional leading
    XML declaration. Errs towards refusing: text the framework's parser would read as
    shallower may be refused, never the other way round. */
bool isPlainXmlWithin (const char* utf8, int limit);

/** The bytes of a memory-block text ("count.characters", the framework's encoding). False,
    with `data` emptied, when the count is not plain decimal digits, or the characters are not
    exactly the number that encodes that many bytes, or one is outside the encoding's
    alphabet: a forged count never becomes an allocation. */
bool decodeBlockText (const juce::String& text, juce::MemoryBlock& data);

/** Appends one "SlotState" child with "chain", "slot" and "data". */
void addSlotState (juce::XmlElement& session, int chain, int slot, const juce::MemoryBlock& data);

/** The "SlotState" children of `session` in document order, moved to where their slots went
    (`positions`); a state whose chain is not 0 or 1, or whose slot was not loaded, is left
    out. Missing "chain" or "slot" read as 0; data that does not decode gives an empty block. */
std::vector<SavedSlotState> readSlotStates (const juce::XmlElement& session, const SlotPositions& positions);

} // namespace kelvo::ui
