#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

/** The file a user meant by `path`, as a shell would read it: a relative path resolves
    against the working directory, and a leading "~" stands for the home folder ("~name" for
    that user's). The framework's file type needs an absolute path; handing it a relative one
    would silently point somewhere else. "." and ".." components are resolved in the text, as
    the framework does, and doubled "/" dropped; the time is linear in the path's length. */
juce::File userFile (const juce::String& path);

} // namespace kelvo
