#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>

/** The plug-in window's fixed texts, in Russian and English.

    Every text is looked up by a short dotted key ("top.measure", "menu.bypass", ...); the
    family of a key is the part before its first "." (or the whole key). Texts that need
    numbers or names carry numbered placeholders "{0}", "{1}", ... which tr() fills in order.
    The view looks its texts up again every frame, so a language switch shows at once. The
    checks' names ("chk." and a check's id) are the engine's own (CheckNames.h), which names
    the checks in the tool's report and documents too.

    The table is built on first use, by a thread-safe one-time initialisation, and never
    changes afterwards: the message thread and the render thread read it without a lock. */
namespace kelvo::ui
{

/** The language of user texts: 0 Russian (the default), 1 English. Any value other than 0
    reads as English. */
using Lang = int;

inline constexpr Lang kRussian = 0;
inline constexpr Lang kEnglish = 1;

/** One row of the table: the Russian and the English text, zero-terminated UTF-8 constants
    of the program. */
using TextPair = std::pair<const char*, const char*>;

/** Every key of the window with its two texts, ordered by key. */
const std::map<juce::String, TextPair>& table();

/** The text for `key` (exact, case-sensitive) in `lang`, with "{i}" replaced by args[i] for
    i = 0, 1, ... in turn. Placeholders without an argument stay; extra arguments are ignored.
    Each replacement runs over the text left by the previous one, so an argument that itself
    holds "{1}" is filled by the next step. A key the table lacks gives "<key>", unfilled. */
juce::String tr (Lang lang, const juce::String& key, const juce::StringArray& args = {});

} // namespace kelvo::ui
