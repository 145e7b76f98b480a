#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/** Settings files of the window's online helpers ("Quorvex Kelvo.settings", "Quorvex Kelvo
    Updates.settings") as a damaged disk, another program or an attacker can leave them, for
    the tests and the benchmark that open a window over them. */
namespace kelvo::test
{

struct HostileSettings
{
    const char* what;
    std::function<bool (const juce::File&)> write;  // makes the file; false when it cannot
};

/** A properties file holding one value, "latest", of `value`'s text as it stands. */
inline std::string settingsWithValue (const std::string& value)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"latest\" val=\"" + value
         + "\"/>\n</PROPERTIES>\n";
}

/** `text` repeated `times` times. */
inline std::string repeated (const std::string& text, size_t times)
{
    std::string out;
    out.reserve (text.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

/** Every way a settings file can be hostile here, each a writer of it at a given name. */
inline std::vector<HostileSettings> hostileSettings()
{
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    const auto bytes = [] (const std::string& text)
    {
        return [text] (const juce::File& f)
        {
            return f.getParentDirectory().createDirectory().wasOk() && f.replaceWithData (text.data(), text.size());
        };
    };

    std::string junk (1 << 16, '\0');
    juce::Random random (107);
    for (auto& c : junk)
        c = (char) random.nextInt (256);

    return {
        { "a FIFO", [path] (const juce::File& f)
          {
              return f.getParentDirectory().createDirectory().wasOk() && ::mkfifo (path (f).c_str(), 0644) == 0;
          } },
        { "a link to /dev/zero", [path] (const juce::File& f)
          {
              return f.getParentDirectory().createDirectory().wasOk() && ::symlink ("/dev/zero", path (f).c_str()) == 0;
          } },
        { "nested 50 000 deep", bytes ("<PROPERTIES>" + repeated ("<VALUE name=\"latest\">", 50000)) },
        { "a sparse GiB", [path] (const juce::File& f)
          {
              const std::string name = path (f);
              return f.getParentDirectory().createDirectory().wasOk() && f.replaceWithText ("<PROPERTIES>")
                  && ::truncate (name.c_str(), off_t (1) << 30) == 0;
          } },
        { "a 4 MB value of entities", bytes (settingsWithValue (repeated ("&amp;", 800000))) },
        { "a value of entities within a megabyte", bytes (settingsWithValue (repeated ("&#1087;", 140000))) },
        { "64 KiB of binary junk", bytes (junk) },
    };
}

} // namespace kelvo::test
