#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <string>

namespace kelvo::ui
{

/** What a plug-in module writes to standard output and error while it is tried in a probe's
    child, passed on to the host's standard error as the plug-in's own lines are.

    Plug-ins print banners and warnings, some of them without a line feed; one may write
    without end, or write escape sequences that would retitle or clear a terminal. So the text
    is passed on line by line (a line feed, or a carriage return and a line feed, ends one),
    each line behind "KelvoFx: проверка <bundle>: ", every other control character in it
    escaped (consoleSafe), and at most kShownBytesPerProbe bytes of such
    lines a probe. Whatever comes beyond is read (the child never waits on a full pipe) and
    counted, and one last line says how many bytes were left out. Nothing the module writes
    here has any say in the probe's verdict.

    Not thread-safe: one probe's thread uses it.
*/
class ProbeOutput
{
public:
    static constexpr size_t kShownBytesPerProbe = 16 * 1024;

    /** Where the lines go: by default this process's standard error, written without waiting
        (posix::writeWithoutWaiting). */
    using Sink = std::function<void (const std::string& lines)>;

    explicit ProbeOutput (const juce::String& bundleName, Sink sink = {});

    /** Takes the next bytes the child wrote. */
    void take (const char* bytes, size_t size);

    /** The last line, should it lack its line feed, and how much was left out. Once. */
    void finish();

    /** The bytes of the module's output not shown so far. */
    juce::uint64 leftOut() const { return dropped; }

private:
    void line (const std::string& text);

    std::string prefix;
    Sink sink;
    std::string pending;      // the line being written, not yet ended
    size_t shown = 0;         // bytes passed on, prefixes and line feeds included
    juce::uint64 dropped = 0; // bytes of the module's output left out
    bool full = false;        // the allowance ran out: everything from here on is counted only
    bool finished = false;
};

} // namespace kelvo::ui
