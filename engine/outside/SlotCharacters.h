#pragma once

#include "ToolProtocol.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

/** Which characters a slot text may hold: one rule for KelvoCli, which cuts slot texts, and
    for the plug-in, which writes them from paths that come from outside (a project, the
    developer arguments, a file chooser, the temporary folder its state files lie in).

    KelvoCli cuts a slot text into its head and parts at every "::" and at every U+0001, and
    the text travels as one tab-separated field of a request line that a line feed ends, or as
    one argument that a zero byte ends. A path holding any of those would be cut there and the
    rest read as parts or arguments of someone else's choosing (a "::state=" of another file,
    a parameter setting, a second "--out="). The plug-in therefore hands over no path holding
    a C0 control character (U+0000 to U+001F, every character any of those cuts are made at,
    and the rest of them with them) or a "::". */
namespace kelvo
{

/** The characters no slot text may hold anywhere: the C0 control characters. */
constexpr bool isSlotControlCharacter (juce::juce_wchar c)
{
    return c >= 0 && c < 0x20;
}

/** The number of bytes of the separator of slot parts at byte `i` of a slot text's `size`
    UTF-8 bytes: the length of tool::slot::kPartSeparator ("::", the one spelling KelvoCli
    and the plug-in share), 1 for U+0001, 0 when none starts there. */
inline size_t slotSeparatorAt (const char* text, size_t size, size_t i)
{
    if (text[i] == '\x01')
        return 1;
    constexpr std::string_view separator { tool::slot::kPartSeparator };
    return size - i >= separator.size() && std::string_view (text + i, separator.size()) == separator ? separator.size() : 0;
}

/** True when `text` may stand as a path inside a slot text (a plug-in file, a state file, a
    folder such files lie in): not empty, no C0 control character and no "::". */
bool isSafeSlotPath (const juce::String& text);

} // namespace kelvo
