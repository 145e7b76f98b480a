#include "Commands.h"
#include "OpenedChains.h"
#include "Options.h"
#include "SlotSpecs.h"

#include <cmath>

namespace kelvo::cli
{

namespace
{
    juce::String ru (const char* utf8) { return juce::String::fromUTF8 (utf8); }
}

int measure (const juce::String& plugin, const juce::StringArray& args)
{
    // A rate or block size that is not a positive number would make every runner divide by
    // zero or never finish, and may upset a plug-in already while it opens.
    const juce::String fsText = arg (args, "fs", "48000");
    const juce::String blockText = arg (args, "block", "512");
    const double fs = fsText.getDoubleValue();
    const int block = blockText.getIntValue();

    if (! (std::isfinite (fs) && fs > 0.0))
    {
        reportFailure (ru ("неверная частота дискретизации: --fs=") + fsText);
        return kExitFailed;
    }
    if (block <= 0)
    {
        reportFailure (ru ("неверный размер блока: --block=") + blockText);
        return kExitFailed;
    }

    if (openChainCached (plugin, args, fs, block, kSlotPrefix) == nullptr)
        return kExitNoChain;

    // The measurement groups are not built yet: an opened chain answers with the usage status.
    return usage();
}

} // namespace kelvo::cli
