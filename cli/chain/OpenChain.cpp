#include "OpenChain.h"

#include "DocumentKeys.h"
#include "JsonWriting.h"
#include "NumberText.h"
#include "Options.h"
#include "OutsideFile.h"
#include "RefModels.h"
#include "SlotSyntax.h"
#include "UserPath.h"

#include <cmath>
#include <limits>
#include <optional>

namespace kelvo::cli
{

namespace
{
    // A setting is a parameter name, "=" and a value; the name runs to the last "=", so it
    // may hold "=" itself. Without "=", the whole text serves as both name and value. A value
    // that is no number (NumberText.h) has none.
    struct Setting
    {
        juce::String name;
        std::optional<double> value;
    };

    Setting parseSetting (const juce::String& setting)
    {
        return { setting.upToLastOccurrenceOf ("=", false, false),
                 readNumberText (setting.fromLastOccurrenceOf ("=", false, false)) };
    }

    /** The reference model a "ref#" head names: its number written in decimal digits and
        nothing else ("ref#3", not "ref#3x", "ref#", "ref#+3" or "ref#x"), below the number of
        models; none otherwise. */
    std::optional<int> referenceModel (const juce::String& head)
    {
        const auto n = readDigitsText (head.fromFirstOccurrenceOf ("#", false, false));
        if (! n.has_value() || *n >= (juce::int64) ref::kModels.size())
            return std::nullopt;
        return (int) *n;
    }

    /** The reason `setting` cannot be set, as a failure line's start: a value that is no
        number a plug-in could be handed ("abc", "nan", "inf", an overflow of single
        precision), else none (the name is for the slot to know). */
    std::optional<const char*> badValue (const Setting& s)
    {
        if (! s.value.has_value() || ! (std::abs (*s.value) <= std::numeric_limits<float>::max()))
            return "неверное значение параметра: ";
        return std::nullopt;
    }
}

bool applyModelSettings (const juce::StringArray& settings)
{
    // A reference model has no parameters: a setting meant for one would otherwise be
    // dropped and the run reported as if it had been made.
    if (settings.isEmpty())
        return true;
    const juce::String& first = settings[0];
    return reportFailure (utf8 (badValue (parseSetting (first)).value_or ("нет параметра: ")) + first);
}

bool applySpec (PluginDevice& device, const juce::StringArray& parts, const juce::StringArray& extraSettings,
                juce::MemoryBlock* lastState)
{
    juce::StringArray settings;

    for (int i = 1; i < parts.size(); ++i)
    {
        const juce::String& part = parts[i];
        if (! part.startsWith (tool::slot::kStatePart))
        {
            settings.add (part);
            continue;
        }

        // Only a regular file within the limit is read: a FIFO or a device named there would
        // hold the tool for ever or never end. A person may name the state through a link.
        const OutsideFile file = readOutsideFile (userFile (part.fromFirstOccurrenceOf ("=", false, false)),
                                                  kMaxStateFileBytes, Links::follow);
        if (! file.ok() || file.bytes.empty())
            return reportFailure (utf8 ("нет файла состояния: ") + part);
        const std::string& bytes = file.bytes;

        // The plug-in already holds exactly this state: sending it again would only cost time.
        if (lastState != nullptr && lastState->matches (bytes.data(), bytes.size()))
            continue;

        device.setState (bytes.data(), (int) bytes.size());
        if (lastState != nullptr)
            lastState->replaceAll (bytes.data(), bytes.size());
    }

    settings.addArray (extraSettings);

    for (const auto& setting : settings)
    {
        // A third-party plug-in is handed only a normalised value it can take: what is not a
        // number at all ("abc", "nan", "inf", an overflow of single precision) is refused,
        // anything else is held to 0 ... 1.
        const Setting s = parseSetting (setting);
        if (const auto bad = badValue (s))
            return reportFailure (utf8 (*bad) + setting);

        if (! device.setParam (s.name, juce::jlimit (0.0f, 1.0f, (float) *s.value)))
            return reportFailure (utf8 ("нет параметра: ") + setting);
    }

    return true;
}

bool openChain (const ChainRequest& request, double sampleRate, int blockSize,
                std::vector<std::unique_ptr<Device>>& devices, ChainDevice& chain,
                std::vector<juce::MemoryBlock>* states)
{
    const juce::StringArray& specs = request.slots;
    if (specs.isEmpty() || specs.size() > kMaxSlots)
        return reportFailure (utf8 ("нужно от 1 до ") + juce::String (kMaxSlots) + utf8 (" плагинов"));

    for (int t = 0; t < specs.size(); ++t)
    {
        const juce::StringArray parts = splitSpec (specs[t]);
        const juce::String head = parts[0];

        juce::MemoryBlock* lastState = nullptr;
        if (states != nullptr)
        {
            states->emplace_back();
            lastState = &states->back();
        }

        if (head.startsWith (tool::slot::kRefHead))
        {
            // Further parts of a reference slot mean nothing and are ignored.
            const auto n = referenceModel (head);
            if (! n.has_value())
                return reportFailure (utf8 ("нет эталона ") + head);
            if (! applyModelSettings (settingsOfSlot (request, t)))
                return false;

            auto model = ref::makeModel (*n);
            model->prepare (sampleRate, blockSize);
            chain.devices.push_back (model.get());
            devices.push_back (std::move (model));
            continue;
        }

        // --index= picks the class inside the first slot's file only. The requests refuse an
        // index that is not digits within int; anything else here opens no class at all.
        const juce::int64 given = t == 0 ? readDigitsText (request.index).value_or (-1) : 0;
        const int index = (int) juce::jlimit<juce::int64> (-1, std::numeric_limits<int>::max(), given);
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        if (! device->open (head, index, sampleRate, blockSize, error))
            return reportFailure (utf8 ("не открылся ") + head + ": " + error);

        // --set= options belong to the first slot (of chain A: chain B has none).
        if (! applySpec (*device, parts, settingsOfSlot (request, t), lastState))
            return false;

        chain.devices.push_back (device.get());
        devices.push_back (std::move (device));
    }

    return true;
}

juce::Array<juce::var> passedThrough (const std::vector<std::unique_ptr<Device>>& devices, const juce::String& chain)
{
    juce::Array<juce::var> slots;
    for (size_t i = 0; i < devices.size(); ++i)
    {
        const auto* hosted = dynamic_cast<const PluginDevice*> (devices[i].get());
        if (hosted == nullptr || hosted->processedChannels() >= 2)
            continue;

        // The plug-in processes the first channels it has; the rest of the pair stays dry.
        juce::Array<juce::var> channels;
        for (int ch = hosted->processedChannels(); ch < 2; ++ch)
            channels.add (ch == 0 ? "L" : "R");

        namespace keys = doc::passedThrough;
        slots.add (JsonObject()
                       .set (keys::kChain, chain)
                       .set (keys::kSlot, (int) i + 1)
                       .set (keys::kPlugin, juce::String::fromUTF8 (hosted->name().c_str()))
                       .set (keys::kChannels, channels));
    }
    return slots;
}

} // namespace kelvo::cli
