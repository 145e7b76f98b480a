#include "PluginModule.h"

#include <sys/stat.h>
#include <sys/utsname.h>

namespace kelvo
{

juce::File vst3ModuleOf (const juce::File& bundle)
{
    // The framework names the architecture folder after the kernel's machine name.
    struct utsname machine {};
    const juce::String name = ::uname (&machine) == 0 ? juce::String (machine.machine) : juce::String();
    return bundle.getChildFile ("Contents").getChildFile (name + "-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
}

namespace
{
    /** A regular file, or a link to one. */
    bool isRegularFile (const juce::String& path)
    {
        struct stat info {};
        return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

bool hasLoadableModule (const juce::File& bundle)
{
    return isRegularFile (vst3ModuleOf (bundle).getFullPathName());
}

bool hasUnloadableModule (const juce::File& bundle)
{
    struct stat info {};
    const juce::String module = vst3ModuleOf (bundle).getFullPathName();
    return ::lstat (module.toRawUTF8(), &info) == 0 && ! isRegularFile (module);
}

bool isRunningModule (const juce::File& bundle)
{
    // The framework finds the running library from the address of its own code.
    static const juce::File running = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    struct stat slot {}, self {};
    return ::stat (vst3ModuleOf (bundle).getFullPathName().toRawUTF8(), &slot) == 0
        && ::stat (running.getFullPathName().toRawUTF8(), &self) == 0
        && slot.st_dev == self.st_dev && slot.st_ino == self.st_ino;
}

} // namespace kelvo
