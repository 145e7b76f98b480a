/*
 * Turns outside bytes into framework text. utf8SequenceLength measures one well-formed UTF-8
 * sequence. utf8WithReplacements first scans the whole buffer with it and converts directly when
 * every byte is valid. Otherwise it rebuilds a copy in which each stray byte becomes U+FFFD.
 */
#include "Utf8Text.h"

#include <string>

namespace kelvo
{

namespace
{
    /** U+FFFD in UTF-8: what stands for a byte that is not UTF-8. */
    constexpr const char* kReplacement = "\xef\xbf\xbd";
}

size_t utf8SequenceLength (const juce::uint8* bytes, size_t available)
{
    if (available == 0)
        return 0;

    const juce::uint8 lead = bytes[0];
    size_t following = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        following = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        following = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        following = 3;
    else
        return 0;

    // A cut-off sequence gives 0: lead 0xE2 needs three bytes, so with only two available,
    // following (2) >= available (2).
    if (following >= available)
        return 0;
    for (size_t k = 1; k <= following; ++k)
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
    return following + 1;
}

juce::String utf8WithReplacements (const char* bytes, size_t length)
{
    const auto* data = reinterpret_cast<const juce::uint8*> (bytes);

    size_t valid = 0;
    while (valid < length)
    {
        const size_t n = utf8SequenceLength (data + valid, length - valid);
        if (n == 0)
            break;
        valid += n;
    }
    if (valid == length)
        return juce::String::fromUTF8 (bytes, (int) length);

    // Only a damaged or forged text gets here: copy it once with the replacements.
    std::string repaired (bytes, valid);
    // The scan resumes at the first bad byte. A byte that starts no sequence is replaced alone,
    // and the next byte is judged afresh, so a lead missing its followers costs one U+FFFD.
    for (size_t i = valid; i < length;)
    {
        const size_t n = utf8SequenceLength (data + i, length - i);
        if (n == 0)
        {
            repaired += kReplacement;
            ++i;
            continue;
        }
        repaired.append (bytes + i, n);
        i += n;
    }
    return juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
}

} // namespace kelvo
