#include "KelvoFxEditor.h"

#include "KelvoFx.h"

namespace kelvo::ui
{

KelvoFxEditor::KelvoFxEditor (KelvoFx& owner)
    : AudioProcessorEditor (owner),
      fx (owner)
{
    // Read before anything here can call resized() and write a provisional size back.
    const int width = fx.editorW.load();
    const int height = fx.editorH.load();

    setResizable (true, true);
    setResizeLimits (1000, 625, 1860, 1160);
    setSize (width, height);
}

KelvoFxEditor::~KelvoFxEditor() = default;

void KelvoFxEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
}

void KelvoFxEditor::resized()
{
    fx.editorW.store (getWidth());
    fx.editorH.store (getHeight());
}

} // namespace kelvo::ui
