#pragma once

#include "KelvoView.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::ui
{

class KelvoFx;

/** The plug-in's window as the host shows it: the view, over the whole area. Resizable by
    the host and by its corner within the limits of EditorSize.h; it opens at the size the
    processor remembers and writes every new size back, so the next editor and the saved
    session use it. Destroying it destroys the view and leaves the processor and the hosted
    plug-ins' windows alone. */
class KelvoFxEditor : public juce::AudioProcessorEditor
{
public:
    explicit KelvoFxEditor (KelvoFx& owner);
    ~KelvoFxEditor() override;

    void resized() override;

    KelvoView& getView() { return view; }

private:
    KelvoFx& fx;
    KelvoView view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoFxEditor)
};

} // namespace kelvo::ui
