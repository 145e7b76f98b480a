#include "SlotWindow.h"

namespace kelvo::ui
{

KelvoFx::SlotWindow::SlotWindow (const juce::String& title)
    : DocumentWindow (title, juce::Colours::black, DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar (true);
    setAlwaysOnTop (true);
}

KelvoFx::SlotWindow::~SlotWindow() = default;

void KelvoFx::SlotWindow::closeButtonPressed()
{
    if (! onClose)
        return;
    // The processor deletes its windows before it goes, so a window still alive when the
    // call runs means its processor is alive too.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<SlotWindow> (this), close = onClose]
    {
        if (window != nullptr)
            close();
    });
}

} // namespace kelvo::ui
