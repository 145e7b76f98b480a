#include "UserPath.h"

#include <string>
#include <string_view>

namespace kelvo
{

namespace
{
    /** `absolute` ("/...") with empty and "." components dropped and each ".." taking away
        the component before it ("/.." stays "/"), in one pass. The framework would do the same
        work on a path it is handed, but removes components one at a time, each time moving
        the rest: a long run of "./" from the command line would take seconds. */
    std::string lexicallyNormal (std::string_view absolute)
    {
        std::string result;
        result.reserve (absolute.size() + 1);

        for (size_t start = 0; start <= absolute.size();)
        {
            size_t end = absolute.find ('/', start);
            if (end == std::string_view::npos)
                end = absolute.size();

            const std::string_view component = absolute.substr (start, end - start);
            start = end + 1;

            if (component.empty() || component == ".")
                continue;

            if (component == "..")
            {
                const size_t last = result.rfind ('/');
                result.resize (last == std::string::npos ? 0 : last);
                continue;
            }

            result += '/';
            result += component;
        }

        return result.empty() ? std::string ("/") : result;
    }
}

juce::File userFile (const juce::String& path)
{
    const std::string_view text (path.toRawUTF8(), path.getNumBytesAsUTF8());
    const juce::File workingDirectory = juce::File::getCurrentWorkingDirectory();

    // The folder the path starts from: the root, the working directory, or the home folder
    // that a leading "~" or "~name" names (which the framework looks up).
    std::string base;
    std::string_view rest = text;
    if (text.empty() || text.front() != '/')
    {
        juce::String start = workingDirectory.getFullPathName();
        if (! text.empty() && text.front() == '~')
        {
            const size_t slash = text.find ('/');
            const std::string_view home = text.substr (0, slash);
            start = workingDirectory.getChildFile (juce::String::fromUTF8 (home.data(), (int) home.size())).getFullPathName();
            rest = slash == std::string_view::npos ? std::string_view() : text.substr (slash);

            // An unknown user's "~name" stays a plain name, found in the working directory.
            if (! start.startsWithChar ('/'))
                start = workingDirectory.getFullPathName() + "/" + start;
        }
        base = start.toStdString();
    }

    const std::string normal = lexicallyNormal (base + "/" + std::string (rest));
    return juce::File (juce::String::fromUTF8 (normal.data(), (int) normal.size()));
}

} // namespace kelvo
