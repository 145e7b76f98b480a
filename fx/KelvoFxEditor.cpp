#include "KelvoFxEditor.h"

#include "EditorSize.h"
#include "KelvoFx.h"

namespace kelvo::ui
{

KelvoFxEditor::KelvoFxEditor (KelvoFx& owner)
    : AudioProcessorEditor (owner),
      fx (owner),
      view (owner.session)
{
    // Read before anything here can call resized() and write a provisional size back: the
    // limits below already move the empty editor to the smallest size.
    const int width = fx.editorW.load();
    const int height = fx.editorH.load();

    addAndMakeVisible (view);
    setResizable (true, true);
    setResizeLimits (kEditorMinWidth, kEditorMinHeight, kEditorMaxWidth, kEditorMaxHeight);
    setSize (width, height);
}

KelvoFxEditor::~KelvoFxEditor() = default;

void KelvoFxEditor::resized()
{
    view.setBounds (getLocalBounds());
    fx.editorW.store (getWidth());
    fx.editorH.store (getHeight());
}

} // namespace kelvo::ui
