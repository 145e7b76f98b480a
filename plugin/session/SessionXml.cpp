#include "Session.h"

#include "ConsoleSafe.h"
#include "NumberText.h"
#include "RefSlots.h"
#include "SessionBlock.h"
#include "SlotText.h"
#include "Tabs.h"
#include "Utf8Text.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace kelvo::ui
{

namespace
{
    /** The library's group name for plug-ins of other vendors, which older labels carry. */
    const juce::String& otherVendorsPrefix()
    {
        static const juce::String prefix = juce::String::fromUTF8 ("Другие ");
        return prefix;
    }

    /** True when `bytes` are well-formed UTF-8 throughout, no sequence cut off at the end. */
    bool isStrictUtf8 (const std::vector<juce::uint8>& bytes)
    {
        for (size_t i = 0; i < bytes.size();)
        {
            const size_t length = utf8SequenceLength (bytes.data() + i, bytes.size() - i);
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

    /** The "level" attribute as the number it holds, or the default level when it is missing
        or is not a number (trimmed, the whole text a decimal number, as the writer gives
        it): the framework's own reading makes any text 0, the loudest level there is. */
    double levelAttribute (const juce::XmlElement& session)
    {
        const std::string text = session.getStringAttribute ("level").trim().toStdString();
        double value = kDefaultLevel;
        const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size())
            return kDefaultLevel;
        return levelFromOutside (value);
    }

    /** What a "Slot" element's "ref" names, read strictly: a missing attribute or a negative
        integer (the writer's -1) a plug-in file (-1), decimal digits alone a reference model
        below numRefModels(); none for anything else ("3abc", "", "1e9", "+3", "7"), which
        the framework's own reading would turn into some model of its leading digits. */
    std::optional<int> refAttribute (const juce::XmlElement& slot)
    {
        if (! slot.hasAttribute ("ref"))
            return -1;
        const juce::String text = slot.getStringAttribute ("ref");
        if (const auto model = readDigitsText (text))
            return *model < numRefModels() ? std::optional<int> ((int) *model) : std::nullopt;
        if (text.startsWithChar ('-') && readIntegerText (text).value_or (0) < 0)
            return -1;
        return std::nullopt;
    }

    juce::XmlElement* chainElement (const Chain& chain)
    {
        auto* element = new juce::XmlElement ("Chain");
        for (const auto& slot : chain)
        {
            auto* s = element->createNewChildElement ("Slot");
            s->setAttribute ("path", slot.path);
            s->setAttribute ("ref", slot.ref);
            s->setAttribute ("label", slot.label);
            s->setAttribute ("bypass", slot.bypass ? 1 : 0);
        }
        return element;
    }

    /** Reads a "Chain" element's slots into `chain` (`letter` "A" or "B"), and where each
        written slot went. */
    void readChain (const juce::XmlElement& element, Chain& chain, std::vector<int>& positions, char letter)
    {
        chain.clear();
        positions.clear();

        for (const auto* s : element.getChildWithTagNameIterator ("Slot"))
        {
            // A damaged model number must not put some other model into the chain played
            // live: the slot is dropped, and the host's console says which and why.
            const auto ref = refAttribute (*s);
            if (! ref.has_value())
            {
                std::fprintf (stderr, "KelvoFx: слот %c%d из проекта отброшен: нет эталона с номером \"%s\"\n", letter,
                              (int) positions.size() + 1, consoleSafe (s->getStringAttribute ("ref")).c_str());
                positions.push_back (-1);
                continue;
            }

            Slot slot;
            slot.ref = *ref;
            slot.bypass = s->getBoolAttribute ("bypass", false);
            if (slot.ref >= 0)
            {
                slot.path = kBuiltin;
                slot.label = refLabel (slot.ref);
            }
            else
            {
                slot.ref = -1;
                slot.path = s->getStringAttribute ("path");
                slot.label = Session::repairLabel (s->getStringAttribute ("label"));
            }

            // A chain holds six slots at most; a model that does not exist, or a path that
            // could add arguments to the tool's request line, never enters one.
            if ((int) chain.size() >= kMaxSlots || ! isAcceptableSlot (slot))
            {
                positions.push_back (-1);
                continue;
            }
            positions.push_back ((int) chain.size());
            chain.push_back (slot);
        }
    }
}

std::unique_ptr<juce::XmlElement> Session::toXml() const
{
    return toXml (snapshot());
}

std::unique_ptr<juce::XmlElement> Session::toXml (const State& state)
{
    auto session = std::make_unique<juce::XmlElement> (kSessionTag);
    session->setAttribute ("mode", state.mode);
    session->setAttribute ("lang", state.lang);
    session->setAttribute ("level", state.level);
    session->setAttribute ("channel", state.channel);
    session->setAttribute ("playing", state.playing);
    session->setAttribute ("live", state.live ? 1 : 0);
    session->setAttribute ("target", state.target);
    for (const auto& chain : state.chains)
        session->addChildElement (chainElement (chain));
    return session;
}

SlotPositions Session::fromXml (const juce::XmlElement& session)
{
    const juce::ScopedLock guard (lock);

    // A tab number past the tab table reopens as its last tab.
    mode = juce::jlimit (0, kTabCount - 1, session.getIntAttribute ("mode", 0));
    lang = session.getIntAttribute ("lang", 0) == 1 ? kEnglish : kRussian;
    level = levelAttribute (session);

    // The channel goes into the tool's request line: only the four it knows are taken.
    const juce::String readChannel = session.getStringAttribute ("channel", "L");
    channel = isKnownChannel (readChannel) ? readChannel : juce::String ("L");

    playing = session.getIntAttribute ("playing", 0) > 0 ? 1 : 0;
    live = session.getBoolAttribute ("live", true);
    target = session.getIntAttribute ("target", 0) > 0 ? 1 : 0;

    SlotPositions positions;
    size_t next = 0;
    for (const auto* element : session.getChildWithTagNameIterator ("Chain"))
    {
        if (next >= chains.size())
            break;
        readChain (*element, chains[next], positions[next], next == 0 ? 'A' : 'B');
        ++next;
    }

    // A chain without an element keeps its slots where they are.
    for (; next < chains.size(); ++next)
        for (int i = 0; i < (int) chains[next].size(); ++i)
            positions[next].push_back (i);

    for (auto& result : results)
        result = nullptr;

    return positions;
}

juce::String Session::repairLabel (const juce::String& label)
{
    juce::String text = label;

    bool allLatin1 = true;
    bool anyHigh = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        allLatin1 = allLatin1 && c < 0x100;
        anyHigh = anyHigh || c >= 0x80;
    }

    if (allLatin1 && anyHigh)
    {
        std::vector<juce::uint8> bytes;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            bytes.push_back ((juce::uint8) *p);

        if (isStrictUtf8 (bytes))
            text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
    }

    if (text.startsWith (otherVendorsPrefix()))
        text = text.substring (otherVendorsPrefix().length());

    return text;
}

} // namespace kelvo::ui
