#include "ProbeOutput.h"

#include "ChildProcess.h"
#include "ConsoleSafe.h"

#include <unistd.h>

namespace kelvo::ui
{

ProbeOutput::ProbeOutput (const juce::String& bundleName, Sink lineSink)
    : prefix ("KelvoFx: проверка " + kelvo::consoleSafe (bundleName) + ": "),
      sink (std::move (lineSink))
{
    if (! sink)
        sink = [] (const std::string& lines) { posix::writeWithoutWaiting (STDERR_FILENO, lines.data(), lines.size()); };
}

void ProbeOutput::take (const char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (full)
        {
            dropped += size - i;
            return;
        }
        if (bytes[i] == '\n')
        {
            line (pending);
            if (full)
                ++dropped; // the line feed of a line left out
            pending.clear();
            continue;
        }
        pending.push_back (bytes[i]);
        // A line longer than the whole allowance can never be shown.
        if (pending.size() > kShownBytesPerProbe)
        {
            full = true;
            dropped += pending.size();
            pending.clear();
        }
    }
}

void ProbeOutput::line (const std::string& text)
{
    if (full)
    {
        dropped += text.size();
        return;
    }
    // A carriage return before the line feed ends the line as well (a line written for
    // another system); anywhere else it is escaped like any control character.
    const size_t length = ! text.empty() && text.back() == '\r' ? text.size() - 1 : text.size();
    const std::string shownLine = prefix + kelvo::consoleSafe (text.data(), length) + "\n";
    if (shown + shownLine.size() > kShownBytesPerProbe)
    {
        full = true;
        dropped += text.size();
        return;
    }
    shown += shownLine.size();
    sink (shownLine);
}

void ProbeOutput::finish()
{
    if (finished)
        return;
    finished = true;
    if (! pending.empty())
        line (pending);
    pending.clear();
    if (dropped > 0)
        sink (prefix + "ещё " + std::to_string (dropped) + " байт вывода модуля не показано\n");
}

} // namespace kelvo::ui
