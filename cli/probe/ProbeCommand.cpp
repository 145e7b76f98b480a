#include "Commands.h"
#include "Options.h"

#include "OwnPluginClass.h"
#include "PluginDevice.h"
#include "PluginModule.h"
#include "UserPath.h"

#include <cstdio>

namespace kelvo::cli
{

namespace
{
    // What the plug-in's processor hosts at first: the framework's settings before a host
    // prepares it.
    constexpr double kProbeRate = 48000.0;
    constexpr int kProbeBlock = 512;

    int answer (const char* verdict)
    {
        std::printf ("%s%s\n", kProbeAnswerPrefix, verdict);
        std::fflush (stdout);
        return kExitOk;
    }
}

int probe (const juce::String& bundlePath)
{
    // Opened as the plug-in's processor opens a slot's module: refused unless its library is
    // a regular file, its own class recognised from the factory alone, the first type made,
    // prepared for the stereo chain and one silent block played. A module that crashes,
    // ends the process or hangs on the way does so here, in this child, and never answers.
    const juce::File bundle = userFile (bundlePath);
    if (! hasLoadableModule (bundle))
        return answer (tool::probe::kNothing);

    {
        const PluginModuleClasses classes (vst3ModuleOf (bundle));
        if (classes.holdsOwnClass())
            return answer (tool::probe::kOwnClass);
    }

    PluginDevice device;
    juce::String error;
    if (! device.open (bundle.getFullPathName(), 0, kProbeRate, kProbeBlock, error))
        return answer (tool::probe::kNothing);
    device.stereo->prime();
    return answer (tool::probe::kOpens);
}

} // namespace kelvo::cli
