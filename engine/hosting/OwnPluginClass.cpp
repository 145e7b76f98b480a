#include "OwnPluginClass.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace kelvo
{

namespace
{
    /** A four-character code as the framework's build turns it into a number: the first
        character in the highest byte. */
    constexpr uint32_t fourCharacterCode (const char (&code)[5])
    {
        return (uint32_t) (uint8_t) code[0] << 24 | (uint32_t) (uint8_t) code[1] << 16
             | (uint32_t) (uint8_t) code[2] << 8 | (uint32_t) (uint8_t) code[3];
    }

    /** The component's class id as the framework's VST3 wrapper declares it (two words of
        its own, then the manufacturer and plug-in codes), in the byte order of a class id
        on this platform: each word most significant byte first. */
    std::array<char, 16> ownClassId()
    {
        const uint32_t words[4] { 0xABCDEF01u, 0x9182FAEBu, fourCharacterCode (KELVO_FX_MANUFACTURER_CODE),
                                  fourCharacterCode (KELVO_FX_PLUGIN_CODE) };
        std::array<char, 16> id {};
        for (size_t i = 0; i < 16; ++i)
            id[i] = (char) (uint8_t) (words[i / 4] >> (24 - 8 * (i % 4)));
        return id;
    }

    // The entry points every VST3 module on Linux offers.
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    using GetPluginFactory = Steinberg::IPluginFactory* (*)();
}

// The factory is an object of the loaded module, whose type information lives there (its
// symbols stay inside it): the undefined-behaviour sanitizer's type check cannot match it with
// ours, so it is left out of the calls through the factory's interface.
__attribute__ ((no_sanitize ("vptr")))
PluginModuleClasses::PluginModuleClasses (const juce::File& module)
{
    if (! library.open (module.getFullPathName()))
        return;

    const auto entry = reinterpret_cast<ModuleEntry> (library.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetPluginFactory> (library.getFunction ("GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr || ! entry (library.getNativeHandle()))
        return;
    entered = true;

    Steinberg::IPluginFactory* const factory = getFactory();
    if (factory == nullptr)
        return;

    const auto own = ownClassId();
    for (Steinberg::int32 i = 0; i < factory->countClasses() && ! ownClass; ++i)
    {
        Steinberg::PClassInfo info {};
        ownClass = factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && std::memcmp (info.cid, own.data(), own.size()) == 0;
    }
    factory->release();
}

PluginModuleClasses::~PluginModuleClasses()
{
    if (entered)
        if (const auto exit = reinterpret_cast<ModuleExit> (library.getFunction ("ModuleExit")))
            exit();
}

} // namespace kelvo
