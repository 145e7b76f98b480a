#pragma once

#include "Slot.h"
#include "SlotCharacters.h"

#include <juce_core/juce_core.h>

/** Checks on texts that come from outside (a project, the developer arguments, a file
    chooser) and end up in a request line to KelvoCli. The request is one line of
    tab-separated arguments, and a slot text is a path followed by parts introduced
    by "::", so a control character or a "::" inside a path could split the request or add
    arguments to it (a second "--out=", a "::state=" of someone else's choosing): a plug-in
    path must pass isSafeSlotPath (SlotCharacters.h), the rule KelvoCli cuts by. */
namespace kelvo::ui
{

/** A test level read from outside (a project, a developer argument) as the Session keeps
    it: within kMinLevel..kMaxLevel, and kDefaultLevel when it is not a finite number. A level
    beyond the range makes every measurement fail or, far enough beyond, gives documents of
    nothing but non-numbers. */
double levelFromOutside (double level);

/** True for the measured channels the tool knows: "L", "R", "M" and "S". */
bool isKnownChannel (const juce::String& channel);

/** True when the slot can enter a chain: a reference slot of a model that exists, or a
    plug-in file (ref -1) whose path isSafeSlotPath. */
bool isAcceptableSlot (const Slot& slot);

} // namespace kelvo::ui
