#pragma once

#include <juce_core/juce_core.h>

#include <sys/utsname.h>

namespace kelvo::test
{

/** The library of a VST3 bundle, where the framework looks for it on this machine:
    Contents/<machine>-linux/<bundle name>.so. */
inline juce::File bundleLibrary (const juce::File& bundle)
{
    struct utsname machine {};
    ::uname (&machine);
    return bundle.getChildFile ("Contents").getChildFile (juce::String (machine.machine) + "-linux")
                 .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

/** A copy of the bundle `original` as `name`.vst3 in `folder`, its library renamed with it:
    the same module in a file that no one has opened yet (a test's own, so that what it runs
    and kills is told apart from other tests' children). An invalid file on failure. */
inline juce::File bundleCopy (const juce::File& original, const juce::File& folder, const juce::String& name)
{
    const juce::File copy = folder.getChildFile (name + ".vst3");
    if (! original.copyDirectoryTo (copy))
        return {};
    const juce::File copied = bundleLibrary (copy).getSiblingFile (original.getFileNameWithoutExtension() + ".so");
    return copied.moveFileTo (bundleLibrary (copy)) ? copy : juce::File();
}

} // namespace kelvo::test
