#include "UserPath.h"

namespace kelvo
{

juce::File userFile (const juce::String& path)
{
    // getChildFile keeps an absolute or "~" path as it is and resolves anything else
    // against the directory it is called on.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

} // namespace kelvo
