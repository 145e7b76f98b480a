#include "SavedState.h"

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
        return c != 0 && std::strchr (kBlockAlphabet, c) != nullptr;
    }

    const char* skipSpace (const char* p)
    {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        return p;
    }
}

bool isPlainXmlWithin (const char* text, int limit)
{
    const char* p = skipSpace (text);

    // The declaration the framework writes first.
    if (std::strncmp (p, "<?xml", 5) == 0)
    {
        const char* end = std::strstr (p, "?>");
        if (end == nullptr)
            return true;  // the parser gives up on it at once
        p = end + 2;
    }

    int depth = 0;
    bool inTag = false;

    while (*p != 0)
    {
        const char c = *p;

        if (inTag)
        {
            if (c == '"' || c == '\'')
            {
                const char* close = std::strchr (p + 1, c);
                if (close == nullptr)
                    return true;
                p = close + 1;
                continue;
            }
            if (c == '/' && p[1] == '>')
            {
                --depth;
                inTag = false;
                p += 2;
                continue;
            }
            if (c == '>')
            {
                inTag = false;
                ++p;
                continue;
            }
            if (c != '<')
            {
                ++p;
                continue;
            }
            // A '<' inside a tag: the parser ends the tag there. Counting the tag as still
            // open can only make the depth larger than the parser's.
        }

        if (c == '<')
        {
            // Document types (with their entities), comments and processing instructions
            // are never written here; an entity could expand into elements this scan does
            // not see.
            if (p[1] == '!' || p[1] == '?')
                return false;

            if (p[1] == '/')
            {
                depth = juce::jmax (0, depth - 1);
                const char* close = std::strchr (p, '>');
                if (close == nullptr)
                    return true;
                p = close + 1;
                inTag = false;
                continue;
            }

            if (++depth > limit)
                return false;
            inTag = true;
        }
        ++p;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> readSessionBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kXmlBlockMagic)
        return nullptr;

    const auto declared = (juce::int64) (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared <= 0)
        return nullptr;

    const juce::int64 length = juce::jmin ((juce::int64) sizeInBytes - 8, declared);
    if (length > kMaxSessionTextBytes)
        return nullptr;

    // A copy with zeros behind it: the text decoder looks past a multi-byte character's first
    // byte, which must not run off the host's block when the text ends in the middle of one.
    juce::MemoryBlock padded ((size_t) length + 4, true);
    padded.copyFrom (bytes + 8, 0, (size_t) length);
    const auto* begin = static_cast<const char*> (padded.getData());
    const juce::String text (juce::CharPointer_UTF8 (begin), juce::CharPointer_UTF8 (begin + length));
    padded.reset();

    if (! isPlainXmlWithin (text.toRawUTF8(), kMaxSessionDepth))
        return nullptr;

    return juce::parseXML (text);
}

void writeSessionBlock (const juce::XmlElement& session, juce::MemoryBlock& block)
{
    block.reset();
    juce::AudioProcessor::copyXmlToBinary (session, block);
}

bool decodeBlockText (const juce::String& text, juce::MemoryBlock& data)
{
    data.reset();

    const char* p = text.toRawUTF8();
    const char* dot = std::strchr (p, '.');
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

    if (characters != (count * 8 + 5) / 6)
        return false;

    return data.fromBase64Encoding (text);
}

void addSlotState (juce::XmlElement& session, int chain, int slot, const juce::MemoryBlock& data)
{
    auto* state = session.createNewChildElement ("SlotState");
    state->setAttribute ("chain", chain);
    state->setAttribute ("slot", slot);
    state->setAttribute ("data", data.toBase64Encoding());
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
        if (written < 0 || written >= (int) moved.size() || moved[(size_t) written] < 0)
            continue;

        SavedSlotState state;
        state.chain = chain;
        state.slot = moved[(size_t) written];
        decodeBlockText (element->getStringAttribute ("data"), state.data);
        states.push_back (std::move (state));
    }
    return states;
}

} // namespace kelvo::ui
