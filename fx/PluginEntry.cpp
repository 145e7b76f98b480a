// The entry point through which the framework's plug-in wrapper makes the processor.
#include "KelvoFx.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new kelvo::ui::KelvoFx();
}
