#pragma once

#include "FrameTarget.h"
#include "KelvoFx.h"
#include "KelvoFxEditor.h"
#include "KelvoView.h"

#include <memory>

namespace kelvo::test
{

/** The plug-in's real editor, made by the processor as a host would ask for it, as a target
    of the render harness. The processor must outlive it. */
class EditorTarget : public FrameTarget
{
public:
    explicit EditorTarget (ui::KelvoFx& processor);
    ~EditorTarget() override;

    juce::Component& window() override { return *editor; }
    juce::OpenGLContext& glContext() override { return editor->getView().glContext(); }
    void renderFrame() override { editor->getView().redrawWhole(); editor->getView().renderOpenGL(); }
    int framesDrawn() const override { return editor->getView().framesDrawn(); }
    int idleTicks() const override { return editor->getView().idleTicks(); }
    int pictureSamples() const override { return editor->getView().pictureSamples(); }
    FrameRecord published() const override;

    ui::KelvoFxEditor& getEditor() { return *editor; }
    ui::KelvoView& view() { return editor->getView(); }

private:
    std::unique_ptr<ui::KelvoFxEditor> editor;
};

/** A bare view on a Session (no processor, no editor): the Session's Host is whatever the
    test set. The Session must outlive it. */
class ViewTarget : public FrameTarget
{
public:
    explicit ViewTarget (ui::Session& session) : shown (session) {}

    juce::Component& window() override { return shown; }
    juce::OpenGLContext& glContext() override { return shown.glContext(); }
    void renderFrame() override { shown.redrawWhole(); shown.renderOpenGL(); }
    int framesDrawn() const override { return shown.framesDrawn(); }
    int idleTicks() const override { return shown.idleTicks(); }
    int pictureSamples() const override { return shown.pictureSamples(); }
    FrameRecord published() const override;

    ui::KelvoView& view() { return shown; }

private:
    ui::KelvoView shown;
};

/** The record of a view's last frame. */
FrameRecord recordOf (const ui::KelvoView& view);

} // namespace kelvo::test
