#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** The library file the framework loads for a VST3 bundle on this machine:
    "Contents/<machine>-linux/<bundle name>.so" inside the bundle. */
juce::File vst3ModuleOf (const juce::File& bundle);

/** True when the module of `bundle` is a regular file (a link to one counts) and may be
    handed to the framework for loading. Loading a FIFO, a device or a folder would block or
    fail inside the system's library loader, and a FIFO would block the calling thread (the
    message thread) until someone writes to it: never. Looks at the file without opening it. */
bool hasLoadableModule (const juce::File& bundle);

/** True when the module of `bundle` is the very file this code runs from (the plug-in's own
    library, by device and inode, whatever the path or links that name it). Looks at the files
    without opening them. */
bool isRunningModule (const juce::File& bundle);

} // namespace kelvo::ui
