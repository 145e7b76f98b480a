#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

/** The library file the framework loads for a VST3 bundle on this machine:
    "Contents/<machine>-linux/<bundle name>.so" inside the bundle. */
juce::File vst3ModuleOf (const juce::File& bundle);

/** True when the module of `bundle` is a regular file (a link to one counts) and may be
    handed to the framework for loading. Loading a FIFO, a device or a folder would block or
    fail inside the system's library loader, and a FIFO would block the calling thread (the
    plug-in's message thread, KelvoCli's only one) until someone writes to it: never. Looks at
    the file without opening it. */
bool hasLoadableModule (const juce::File& bundle);

/** True when something other than a regular file (a link to one counts) sits where the
    module of `bundle` belongs: a FIFO, a device, a socket, a folder, a dangling link. False
    when nothing is there at all, or when it is a regular file. */
bool hasUnloadableModule (const juce::File& bundle);

/** True when the module of `bundle` is the very file this code runs from (the plug-in's own
    library, by device and inode, whatever the path or links that name it). Looks at the files
    without opening them. */
bool isRunningModule (const juce::File& bundle);

} // namespace kelvo
