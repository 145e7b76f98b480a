// What a drawing library of the view may include of the plug-in's core: the State with its
// slots and chains, the results, the texts. Compiled with each drawing library's own flags;
// the probes beside it that include the Session's or the worker's headers must fail.
#include "ChainResult.h"
#include "RefSlots.h"
#include "Slot.h"
#include "State.h"
#include "TextTable.h"
