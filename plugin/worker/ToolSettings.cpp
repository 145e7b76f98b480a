#include "ToolSettings.h"

namespace kelvo::ui
{

juce::File toolBesideExecutable()
{
    // The framework finds the file that holds this code (the plug-in module, not the host).
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("KelvoCli");
}

} // namespace kelvo::ui
