#pragma once

#include "KelvoFx.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo::ui
{

/** A top-level window showing a hosted plug-in's own editor, opened from the view. It owns
    the editor it shows; the processor owns the window (KelvoFx::windows) and deletes it when
    the slot's chain is rebuilt, when a saved session is restored and when it is destroyed
    itself.

    The close button does not delete the window there and then (the window would be deleted
    inside its own callback): it posts `onClose` to the message thread, which removes the
    window from the processor. A posted close finds nothing to do when the window is gone by
    then, and so also when the processor is. */
class KelvoFx::SlotWindow : public juce::DocumentWindow
{
public:
    /** A window with the given title, a black background and only a close button, on the
        desktop with the system's title bar, always on top. Not visible yet. */
    explicit SlotWindow (const juce::String& title);
    ~SlotWindow() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotWindow)
};

} // namespace kelvo::ui
