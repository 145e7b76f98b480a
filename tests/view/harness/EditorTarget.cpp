#include "EditorTarget.h"

namespace kelvo::test
{

FrameRecord recordOf (const ui::KelvoView& view)
{
    const auto last = view.lastFrame();
    return { last.hits, last.uiScale, last.pointer, last.input };
}

EditorTarget::EditorTarget (ui::KelvoFx& processor)
    : editor (dynamic_cast<ui::KelvoFxEditor*> (processor.createEditorIfNeeded()))
{
    jassert (editor != nullptr);
}

EditorTarget::~EditorTarget()
{
    // As a host does: the editor goes while the processor lives on.
    editor.reset();
}

FrameRecord EditorTarget::published() const
{
    return recordOf (editor->getView());
}

FrameRecord ViewTarget::published() const
{
    return recordOf (shown);
}

} // namespace kelvo::test
