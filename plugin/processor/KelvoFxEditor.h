#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::ui
{

class KelvoFx;

/** The plug-in's window as the host shows it: resizable between 1000 x 625 and
    1860 x 1160, opening at the size the processor remembers and writing every new size
    back to it. For now an empty dark surface; the view is drawn into it. */
class KelvoFxEditor : public juce::AudioProcessorEditor
{
public:
    explicit KelvoFxEditor (KelvoFx& owner);
    ~KelvoFxEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KelvoFx& fx;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoFxEditor)
};

} // namespace kelvo::ui
