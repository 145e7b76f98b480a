#include "CheckChild.h"

#include "ChildProcess.h"
#include "ResultFile.h"
#include "ToolProtocol.h"
#include "Utf8Text.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace kelvo::ui
{

namespace
{
    /** The end of a child's standard error, read while it runs. Only the last line is ever
        used, so a child that writes without end costs a bounded amount of memory. */
    class ErrorTail
    {
    public:
        explicit ErrorTail (int readEnd) : fd (readEnd) {}
        ~ErrorTail() { posix::closeDescriptor (fd); }

        ErrorTail (const ErrorTail&) = delete;
        ErrorTail& operator= (const ErrorTail&) = delete;

        bool open() const { return fd >= 0; }

        /** Waits at most `ms` for output, then takes whatever is waiting. */
        void waitAndRead (int ms)
        {
            if (posix::pollOne (fd, POLLIN, ms) != 0)
                readWaiting();
        }

        /** Takes everything waiting now; closes at the end of the stream. */
        void readWaiting()
        {
            posix::readWaiting (fd, [this] (const char* bytes, size_t size) { append (bytes, size); });
        }

        juce::String text() const { return utf8WithReplacements (kept.data(), kept.size()); }

    private:
        static constexpr size_t kKeep = 64 * 1024;

        void append (const char* data, size_t size)
        {
            kept.append (data, size);
            if (kept.size() <= 2 * kKeep)
                return;

            // Keep the last kKeep bytes from a line start, so that no character is cut.
            size_t from = kept.size() - kKeep;
            if (const auto lineStart = kept.find ('\n', from); lineStart != std::string::npos)
                from = lineStart;
            kept.erase (0, from);
        }

        int fd;
        std::string kept;
    };
}

juce::String lastLine (const juce::String& text)
{
    return text.trim().fromLastOccurrenceOf ("\n", false, false);
}

JobOutcome runCheckChild (const ToolSettings& tool, const juce::StringArray& args, const juce::File& outFile,
                          const std::function<bool()>& shouldStop)
{
    int errorPipe[2];
    if (::pipe2 (errorPipe, O_CLOEXEC) != 0)
        return { false, "KelvoCli not found" };

    ErrorTail errors (errorPipe[0]);
    posix::setNonBlocking (errorPipe[0]);

    juce::StringArray childArgs (args);
    childArgs.add (kelvo::tool::option::kOut + outFile.getFullPathName());
    const pid_t pid = posix::spawnChild (tool.program, childArgs, { -1, -1, errorPipe[1] });
    posix::closeDescriptor (errorPipe[1]);
    if (pid <= 0)
        return { false, "KelvoCli not found" };

    const juce::uint32 startMs = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (posix::hasEnded (pid))
            break;

        if (shouldStop() || juce::Time::getMillisecondCounter() - startMs > tool.checkLimitMs)
        {
            posix::killAndReap (pid);
            return { false, "timeout" };
        }

        if (errors.open())
            errors.waitAndRead (tool.stepMs);
        else
            ::poll (nullptr, 0, tool.stepMs); // standard error closed early: just wait
    }

    // Whatever the child started ends with it; then what it wrote just before it ended (only
    // what is already waiting is read, so nothing can hold us here).
    posix::killAndReap (pid);
    errors.readWaiting();

    if (auto result = readResultFile (outFile))
        return *result;

    const juce::String error = lastLine (errors.text());
    return { false, error.isNotEmpty() ? error : juce::String ("KelvoCli left no result file") };
}

} // namespace kelvo::ui
