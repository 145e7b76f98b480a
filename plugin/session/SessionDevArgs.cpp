#include "Session.h"

#include "ConsoleSafe.h"
#include "NumberText.h"
#include "SlotText.h"

#include <cstdio>
#include <optional>

namespace kelvo::ui
{

namespace
{
    /** The tab named by "--mode=" (the tab table's developer names); none for a name no tab
        has. */
    std::optional<int> modeNamed (const juce::String& name)
    {
        for (const auto& tab : kTabs)
            if (name == tab.devName)
                return tab.id;
        return std::nullopt;
    }

    /** The language named by "--lang=": the window's two, by their codes; none for any other
        name. */
    std::optional<Lang> languageNamed (const juce::String& name)
    {
        if (name == "ru")
            return kRussian;
        if (name == "en")
            return kEnglish;
        return std::nullopt;
    }

    /** The live switch as "--live=" writes it: 0 off, 1 on; none for anything else. */
    std::optional<bool> liveSwitch (const juce::String& value)
    {
        if (value == "0" || value == "1")
            return value == "1";
        return std::nullopt;
    }

    /** The tab and sub-view a developer flag ("--2d", "--ham") opens; false for any other
        argument. */
    bool subViewFlagged (const juce::String& arg, int& tab, int& view)
    {
        for (const auto& row : kTabs)
            for (int v = 0; v < row.subViews; ++v)
            {
                const char* flag = row.views[(size_t) v].devFlag;
                if (flag != nullptr && arg == flag)
                {
                    tab = row.id;
                    view = v;
                    return true;
                }
            }
        return false;
    }

    /** The file name of `path` without its extension: what a plug-in slot is labelled. */
    juce::String fileLabel (const juce::String& path)
    {
        const juce::String name = path.fromLastOccurrenceOf ("/", false, false);
        return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
    }

    /** The slot of a "--a=" or "--b=" value: "text#n" names reference model n (for any
        non-empty text), anything else a plug-in file. False when the value names nothing,
        when what follows the "#" is not the decimal number of a reference model ("ref#-1",
        "ref#9", "ref#x": a slip, not a plug-in file named "ref"), or when the slot may not
        enter a chain. */
    bool slotFromArg (const juce::String& value, Slot& slot)
    {
        const bool hasNumber = value.containsChar ('#');
        const juce::String text = hasNumber ? value.upToFirstOccurrenceOf ("#", false, false) : value;
        if (text.isEmpty())
            return false;

        if (hasNumber)
        {
            const juce::String number = value.fromFirstOccurrenceOf ("#", false, false);
            if (number.isEmpty() || number.length() > 9 || ! number.containsOnly ("0123456789"))
                return false;
            slot = Session::refSlot (number.getIntValue());
        }
        else
        {
            slot = {};
            slot.path = text;
            slot.label = fileLabel (text);
        }
        return isAcceptableSlot (slot);
    }

    /** Says on standard error that `arg` was not taken, its control characters (a terminal's
        escapes, a tab meant to smuggle a second argument) shown escaped. */
    void reportRefused (const juce::String& arg)
    {
        std::fprintf (stderr, "KelvoFx: аргумент разработчика не принят: %s\n", kelvo::consoleSafe (arg).c_str());
        std::fflush (stderr);
    }
}

void Session::applyArgs (const juce::StringArray& args)
{
    std::array<bool, 2> changed {};
    bool measure = false;
    juce::StringArray refused;  // said after the lock is released

    {
        const juce::ScopedLock guard (lock);

        for (const auto& arg : args)
        {
            const juce::String value = arg.fromFirstOccurrenceOf ("=", false, false);

            if (arg.startsWith ("--a=") || arg.startsWith ("--b="))
            {
                const int chain = arg.startsWith ("--a=") ? 0 : 1;
                Slot slot;
                if (slotFromArg (value, slot) && (int) chains[(size_t) chain].size() < kMaxSlots)
                {
                    chains[(size_t) chain].push_back (slot);
                    changed[(size_t) chain] = true;
                }
                else
                    refused.add (arg);
            }
            else if (arg.startsWith ("--mode="))
            {
                if (const auto tab = modeNamed (value))
                    mode = *tab;
                else
                    refused.add (arg);
            }
            else if (arg.startsWith ("--level="))
            {
                // Read as KelvoCli reads its options: a value that is no number leaves the
                // level as it was; a number beyond the range is held within it.
                if (const auto number = readNumberText (value))
                    level = levelFromOutside (*number);
                else
                    refused.add (arg);
            }
            else if (arg.startsWith ("--channel="))
            {
                if (isKnownChannel (value))
                    channel = value;
                else
                    refused.add (arg);
            }
            else if (arg == "--alias-b")
                viewChain = 1;
            else if (arg == "--view2")
            {
                // Each tab's second view.
                imdView = kImdSpectrum;
                dynView = kDynAttackRelease;
                scopeView = kScopeTransfer;
                irView = kIrOctaves;
            }
            else if (arg.startsWith ("--wave="))
            {
                const auto number = readIntegerText (value);
                if (number.has_value() && *number >= 0 && *number < kWaveCount)
                    wave = (int) *number;
                else
                    refused.add (arg);
            }
            else if (arg.startsWith ("--lang="))
            {
                if (const auto language = languageNamed (value))
                    lang = *language;
                else
                    refused.add (arg);
            }
            else if (arg == "--diff")
                compare = true;
            else if (int tab = 0, view = 0; subViewFlagged (arg, tab, view))
            {
                mode = tab;
                harmView = view;
            }
            else if (arg == "--measure")
                measure = true;
            else if (arg.startsWith ("--live="))
            {
                if (const auto on = liveSwitch (value))
                    live = *on;
                else
                    refused.add (arg);
            }
            // An empty argument (two "|" in a row, or one at the end) is no argument at all;
            // anything else no rule takes (a misspelt name, a flag given a value) is said.
            else if (arg.isNotEmpty())
                refused.add (arg);
        }
    }

    for (const auto& arg : refused)
        reportRefused (arg);

    for (int chain = 0; chain < 2; ++chain)
        if (changed[(size_t) chain])
            rebuild (chain);

    if (measure)
        startMeasure();
}

} // namespace kelvo::ui
