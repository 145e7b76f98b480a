#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>
#include <string>

namespace kelvo::test
{

/** A private folder in the temporary folder, made atomically (tests run in parallel
    processes) and removed with everything in it when the object goes. `folder` is an invalid
    file when it could not be made; `made()` says so. */
class TempFolder
{
public:
    explicit TempFolder (const std::string& prefix = "kelvo-test")
    {
        std::string name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (name.data()) != nullptr)
            folder = juce::File (name);
    }

    ~TempFolder() { if (made()) folder.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    bool made() const { return folder != juce::File(); }

    /** The full path of `name` inside the folder. */
    std::string path (const std::string& name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    juce::File folder;
};

} // namespace kelvo::test
