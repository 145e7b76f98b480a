/*
 * Accepts a slot path only when it is non-empty and free of the part separator and of every
 * decoded C0 control character.
 */
#include "SlotCharacters.h"

namespace kelvo
{

bool isSafeSlotPath (const juce::String& text)
{
    if (text.isEmpty() || text.contains (tool::slot::kPartSeparator))
        return false;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (isSlotControlCharacter (p.getAndAdvance()))
            return false;
    return true;
}

} // namespace kelvo
