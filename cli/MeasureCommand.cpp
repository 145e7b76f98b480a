#include "Commands.h"
#include "OpenedChains.h"
#include "Options.h"
#include "SlotSpecs.h"

namespace kelvo::cli
{

int measure (const juce::String& plugin, const juce::StringArray& args)
{
    // A bad rate or block size is refused before any plug-in is opened with it.
    double fs = 0.0;
    int block = 0;
    if (! readSampleRate (args, fs) || ! readBlockSize (args, block))
        return kExitFailed;

    if (openChainCached (plugin, args, fs, block, kSlotPrefix) == nullptr)
        return kExitNoChain;

    // The measurement groups are not built yet: an opened chain answers with the usage status.
    return usage();
}

} // namespace kelvo::cli
