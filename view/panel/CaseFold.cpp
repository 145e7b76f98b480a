#include "CaseFold.h"

#include <locale.h>
#include <wctype.h>

namespace kelvo::ui
{
namespace
{

/** A locale of its own for case mapping (never installed as the process's locale, so the
    host's number formatting and the rest stay as they are): the UTF-8 variant of "C", which
    maps the whole of Unicode. Null where the system has none; the process's locale serves
    then. Made once, kept for the process's life. */
locale_t caseLocale()
{
    static const locale_t loc = newlocale (LC_CTYPE_MASK, "C.UTF-8", locale_t {});
    return loc;
}

} // namespace

juce::String lowerCase (const juce::String& text)
{
    const locale_t loc = caseLocale();
    if (loc == locale_t {})
        return text.toLowerCase();

    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8());
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out += (juce::juce_wchar) towlower_l ((wint_t) p.getAndAdvance(), loc);
    return out;
}

} // namespace kelvo::ui
