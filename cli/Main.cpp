#include "Commands.h"
#include "OpenedChains.h"

#include <juce_events/juce_events.h>

int main (int argc, char* argv[])
{
    int status = 0;
    {
        // Hosting plug-ins needs the GUI-capable initialiser, also without a display.
        juce::ScopedJuceInitialiser_GUI framework;

        juce::StringArray args;
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        status = kelvo::cli::dispatch (args);

        // Cached chains hold hosted plug-ins, which must be deleted while the framework
        // is still initialised.
        kelvo::cli::closeOpenedChains();
    }
    return status;
}
