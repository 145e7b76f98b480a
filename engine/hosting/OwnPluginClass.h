#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

/** The VST3 classes a plug-in module offers, read from its factory alone: no plug-in
    instance is made, as the framework's own listing does (it makes one of every class to
    count its buses). Knows whether one of them is "Quorvex Kelvo FX" itself, in whatever
    file it lies: a copy of the bundle under another name holds the same class.

    The plug-in never hosts its own class. Made inside itself it would apply its developer
    arguments again and nest without end, and its copies, each a library with a message
    thread of its own, would wait for one another's message threads while they make each
    other; so the class is looked for before the framework makes anything of the module. It
    is looked for by KelvoCli's probe, in a child process: the plug-in loads no module the
    probe has not opened first.

    The module stays loaded while this object lives, so that the framework's hosting, loading
    it next, finds it loaded rather than loading it a second time. */
class PluginModuleClasses
{
public:
    /** Opens `module` (a VST3 bundle's library) and reads its factory's classes. */
    explicit PluginModuleClasses (const juce::File& module);
    ~PluginModuleClasses();

    PluginModuleClasses (const PluginModuleClasses&) = delete;
    PluginModuleClasses& operator= (const PluginModuleClasses&) = delete;

    /** True when the module offers the class of "Quorvex Kelvo FX". */
    bool holdsOwnClass() const { return ownClass; }

private:
    juce::DynamicLibrary library;
    bool entered = false;
    bool ownClass = false;
};

} // namespace kelvo
