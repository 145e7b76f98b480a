#include "Session.h"

#include "SlotText.h"

namespace kelvo::ui
{

namespace
{
    /** The tab named by "--mode=" (the tab table's developer names): anything unknown is the
        linear tab. */
    int modeNamed (const juce::String& name)
    {
        for (const auto& tab : kTabs)
            if (name == tab.devName)
                return tab.id;
        return kTabLinear;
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
}

void Session::applyArgs (const juce::StringArray& args)
{
    std::array<bool, 2> changed {};
    bool measure = false;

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
            }
            else if (arg.startsWith ("--mode="))
                mode = modeNamed (value);
            else if (arg.startsWith ("--level="))
                level = levelFromOutside (value.getDoubleValue());
            else if (arg.startsWith ("--channel="))
            {
                if (isKnownChannel (value))
                    channel = value;
            }
            else if (arg == "--alias-b")
                viewChain = 1;
            else if (arg == "--view2")
                imdView = dynView = scopeView = irView = 1;
            else if (arg.startsWith ("--wave="))
                wave = value.getIntValue();
            else if (arg == "--lang=en")
                lang = kEnglish;
            else if (arg == "--diff")
                compare = true;
            else if (int tab = 0, view = 0; subViewFlagged (arg, tab, view))
            {
                mode = tab;
                harmView = view;
            }
            else if (arg == "--measure")
                measure = true;
            else if (arg == "--live=0")
                live = false;
        }
    }

    for (int chain = 0; chain < 2; ++chain)
        if (changed[(size_t) chain])
            rebuild (chain);

    if (measure)
        startMeasure();
}

} // namespace kelvo::ui
