/*
 * Turns the session XML into the framework's binary wrapping and back, and decodes the counts and
 * blobs inside it. readSessionBlock checks the header, bounds the text to the block and to
 * kMaxSessionTextBytes, and vets its shape with withinXmlBounds before the framework's parser sees
 * any of it. The latency and memory-block text readers count digits before accumulating them, so
 * no value can overflow. readSlotStates uses the SlotPositions that loading the chains returned,
 * so each saved state reaches the slot it was written for.
 */
#include "SessionBlock.h"

#include "TextBounds.h"
#include "Utf8Text.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace kelvo::ui
{

namespace
{
    /** The first four bytes of the framework's XML-in-a-block wrapping, little-endian. */
    constexpr juce::uint32 kXmlBlockMagic = 0x21324356;

    /** The framework's memory-block text alphabet, in the order of the six-bit values. */
    constexpr const char* kBlockAlphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    bool inBlockAlphabet (char c)
    {
        // std::strchr also matches the string's terminating zero, so a zero byte would count as
        // part of the alphabet without this test.
        return c != 0 && std::strchr (kBlockAlphabet, c) != nullptr;
    }

    /** The first `c` in [p, end), or end. */
    const char* find (const char* p, const char* end, char c)
    {
        const void* hit = std::memchr (p, c, (size_t) (end - p));
        return hit != nullptr ? static_cast<const char*> (hit) : end;
    }
}

bool isPlainSessionText (const char* text, size_t length)
{
    const TextBounds session { length, kMaxSessionDepth, (size_t) kMaxSessionElements, (size_t) kMaxSessionAttributes };
    return withinXmlBounds (text, length, session, XmlProlog::plain);
}

std::unique_ptr<juce::XmlElement> readSessionBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlBlockMagic)
        return nullptr;

    // The declared length is read as a signed 32-bit value, so a header with the top bit set
    // counts as negative and is refused.
    const auto declared = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared <= 0)
        return nullptr;

    // The text is the smaller of the claimed length and the bytes after the header; for example, a
    // 100-byte block claiming 500 gives 92, so reading never passes the block's end.
    const juce::int64 length = juce::jmin ((juce::int64) sizeInBytes - 8, declared);
    if (length > kMaxSessionTextBytes)
        return nullptr;

    // The framework reads the text up to its first zero byte; so do we. Everything is checked
    // on the host's bytes, within the block, before any copy is made.
    const char* text = bytes + 8;
    const size_t size = (size_t) (find (text, text + length, 0) - text);
    if (! isPlainSessionText (text, size))
        return nullptr;

    return juce::parseXML (utf8WithReplacements (text, size));
}

void writeSessionBlock (const juce::XmlElement& session, juce::MemoryBlock& block)
{
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (session, block);
}

std::optional<int> readSavedLatency (const juce::XmlElement& session)
{
    if (! session.hasAttribute (kLatencyAttribute))
        return std::nullopt;

    // Digits alone, counted before they can overflow: "480", never "-1", "4.8e2" or "480abc".
    const juce::String text = session.getStringAttribute (kLatencyAttribute);
    // At most ten digits keeps the loop's product within int64, since the largest is
    // 9,999,999,999.
    if (text.isEmpty() || text.length() > 10)
        return std::nullopt;
    juce::int64 samples = 0;
    for (const auto c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        samples = samples * 10 + (c - '0');
    }
    if (samples > kMaxSavedLatencySamples)
        return std::nullopt;
    return (int) samples;
}

bool decodeBlockText (const juce::String& text, juce::MemoryBlock& data)
{
    data.reset();
    if (text.getNumBytesAsUTF8() > kMaxSlotStateTextBytes)
        return false;

    const char* p = text.toRawUTF8();
    const char* dot = std::strchr (p, '.');
    // A dot at the very start means there is no count. More than ten digits is refused before the
    // loop, so the count cannot overflow.
    if (dot == nullptr || dot == p || dot - p > 10)
        return false;

    juce::int64 count = 0;
    for (const char* d = p; d < dot; ++d)
    {
        if (*d < '0' || *d > '9')
            return false;
        count = count * 10 + (*d - '0');
    }

    juce::int64 characters = 0;
    for (const char* c = dot + 1; *c != 0; ++c, ++characters)
        if (! inBlockAlphabet (*c))
            return false;

    // Each character carries six bits, so `count` bytes need ceil(count*8/6) characters: 3 bytes
    // need 4, and 4 bytes need (32+5)/6 = 6. Both checks come before decoding, so the claimed
    // count never sizes an allocation on its own.
    if (count > (juce::int64) kMaxSlotStateBytes || characters != (count * 8 + 5) / 6)
        return false;

    return data.fromBase64Encoding (text);
}

bool addSlotState (juce::XmlElement& session, int chain, int slot, const juce::MemoryBlock& data)
{
    // An oversized state adds no child and returns false.
    if (data.getSize() > kMaxSlotStateBytes)
        return false;

    auto* state = session.createNewChildElement ("SlotState");
    state->setAttribute ("chain", chain);
    state->setAttribute ("slot", slot);
    state->setAttribute ("data", data.toBase64Encoding());
    return true;
}

std::vector<SavedSlotState> readSlotStates (const juce::XmlElement& session, const SlotPositions& positions)
{
    std::vector<SavedSlotState> states;
    for (const auto* element : session.getChildWithTagNameIterator ("SlotState"))
    {
        const int chain = element->getIntAttribute ("chain", 0);
        const int written = element->getIntAttribute ("slot", 0);
        if (chain != 0 && chain != 1)
            continue;

        const auto& moved = positions[(size_t) chain];
        // A state is kept only if its written slot was loaded. With positions[0] = {0, -1, 1},
        // written slot 2 lands at slot 1 and written slot 1 is skipped.
        if (written < 0 || written >= (int) moved.size() || moved[(size_t) written] < 0)
            continue;

        SavedSlotState state;
        state.chain = chain;
        state.slot = moved[(size_t) written];
        // A blob that fails to decode still yields an entry, with data emptied by decodeBlockText.
        decodeBlockText (element->getStringAttribute ("data"), state.data);
        states.push_back (std::move (state));
    }
    return states;
}

} // namespace kelvo::ui
