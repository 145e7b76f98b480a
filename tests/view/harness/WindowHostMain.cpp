// A host of the tests' own, as small as a DAW's core: it loads a plug-in bundle through the
// framework's VST3 hosting (nothing of the plug-in's code is linked here), opens its editor in
// a window, lets it run, closes it and ends, which unloads the module. It says on standard
// output when each step was done, in milliseconds since it started:
//
//   loaded <ms>    the plug-in is loaded and prepared; its editor is asked for next
//   shown <ms>     the editor is made and its window shown (the time between: opening it)
//   opened <ms>    the editor has been shown for the time asked
//   closed <ms>    the editor and the instance are deleted
//   unloaded <ms>  the framework has shut down and unloaded the module
//
// What the module leaves running (threads joined as it unloads) shows as time between
// "closed" and the process's end. Arguments: the bundle's path, and how long the editor stays
// open, in milliseconds. Exit status 3 when the bundle does not load or has no editor.

#include "X11Setup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <cstdio>

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    kelvo::test::prepareX11();
    const auto start = std::chrono::steady_clock::now();
    const auto say = [&] (const char* step)
    {
        std::printf ("%s %.0f\n", step, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        std::fflush (stdout);
    };

    {
        juce::ScopedJuceInitialiser_GUI framework;

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, juce::String::fromUTF8 (argv[1]));
        if (types.isEmpty())
            return 3;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        if (instance == nullptr || ! instance->hasEditor())
            return 3;
        instance->setPlayConfigDetails (2, 2, 48000.0, 512);
        instance->prepareToPlay (48000.0, 512);

        say ("loaded");
        auto* editor = instance->createEditorIfNeeded();
        if (editor == nullptr)
            return 3;
        {
            juce::DocumentWindow window ("host", juce::Colours::black, 0, true);
            window.setTitleBarHeight (0);
            window.setContentNonOwned (editor, true);
            window.setVisible (true);
            say ("shown");
            juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::String (argv[2]).getIntValue());
            say ("opened");
            window.clearContentComponent();
        }
        delete editor;
        instance->releaseResources();
        instance.reset();
        say ("closed");
    }

    say ("unloaded");
    return 0;
}
