#include "ProbeRequest.h"

#include "NumberText.h"
#include "Options.h"
#include "ToolProtocol.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace kelvo::cli
{

namespace
{
    /** The value after `prefix` of the first element that starts with it, when one does. */
    std::optional<juce::String> valueOf (const juce::StringArray& args, const char* prefix)
    {
        for (int i = 2; i < args.size(); ++i)
            if (args[i].startsWith (prefix))
                return args[i].substring ((int) std::strlen (prefix));
        return std::nullopt;
    }

    bool takesArgument (const juce::String& element)
    {
        namespace option = tool::option;
        namespace probe = tool::probe;
        for (const char* prefix : { option::kFs, option::kBlock, probe::kAnswerFd, probe::kParent, probe::kLimitMs })
            if (element.startsWith (prefix))
                return true;
        return false;
    }

    /** Reads the integer option `prefix` into `value` when it is given: within `lowest` ...
        `highest`, or refused. */
    bool readInteger (const juce::StringArray& args, const char* prefix, juce::int64 lowest, juce::int64 highest,
                      const char* what, juce::int64& value)
    {
        const auto text = valueOf (args, prefix);
        if (! text)
            return true;
        const auto number = readIntegerText (*text);
        if (number && *number >= lowest && *number <= highest)
        {
            value = *number;
            return true;
        }
        return reportFailure (utf8 (what) + prefix + *text);
    }
}

bool readProbeRequest (const juce::StringArray& args, ProbeRequest& request)
{
    request.bundle = args[1];
    for (int i = 2; i < args.size(); ++i)
        if (args[i].isNotEmpty() && ! takesArgument (args[i]))
            return reportFailure (utf8 ("неизвестный аргумент: ") + args[i]);

    if (const auto text = valueOf (args, tool::option::kFs))
    {
        const auto rate = readNumberText (*text);
        if (! rate || ! std::isfinite (*rate) || *rate <= 0.0)
            return reportFailure (utf8 ("неверная частота дискретизации: ") + tool::option::kFs + *text);
        request.sampleRate = *rate;
    }

    juce::int64 block = request.blockSize, answerFd = request.answerFd, parent = request.parent, limitMs = request.limitMs;
    const bool read = readInteger (args, tool::option::kBlock, 1, kMaxProbeBlockSize, "неверный размер блока: ", block)
                   && readInteger (args, tool::probe::kAnswerFd, 0, 1 << 20, "неверный дескриптор ответа: ", answerFd)
                   && readInteger (args, tool::probe::kParent, 1, (1 << 30), "неверный номер процесса: ", parent)
                   && readInteger (args, tool::probe::kLimitMs, 1, (juce::int64) 1 << 40, "неверный предел времени: ", limitMs);
    if (! read)
        return false;

    request.blockSize = (int) block;
    request.answerFd = (int) answerFd;
    request.parent = (pid_t) parent;
    request.limitMs = limitMs;
    return true;
}

} // namespace kelvo::cli
