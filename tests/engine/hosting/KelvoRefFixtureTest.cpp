/*
 * Checks that the reference fixture plug-in, hosted through PluginDevice, gives bit-identical
 * output to the built-in reference models for each of its seven Model settings. It also checks
 * that the Model parameter selects round(6 v) for a normalised value v, that a saved state
 * restores the chosen model on a fresh instance, and that the shared library defines none of the
 * standard allocation functions. Every test opens its device through openKelvoRef at 48 kHz with
 * 512-sample blocks.
 */
#include "PluginDevice.h"
#include "ReferenceMatch.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

// The fixture plug-in KelvoRef runs the engine's own reference models; hosted, it must
// give exactly what the built-in models give.

using namespace kelvo;

namespace
{
    std::unique_ptr<PluginDevice> openKelvoRef()
    {
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        EXPECT_TRUE (device->open (KELVO_REF_VST3, 0, 48000.0, 512, error)) << error;
        return device;
    }

    // Step k of the seven is exactly k / 6, so round(6 v) gives k back: for example, k = 3 gives
    // 0.5, and 6 × 0.5 = 3.
    float modelValue (int k) { return (float) k / 6.0f; }
}

TEST (KelvoRefFixture, EachModelEqualsTheBuiltInModelSampleForSample)
{
    auto device = openKelvoRef();
    ASSERT_NE (device->inst, nullptr);
    EXPECT_EQ (device->name(), "KelvoRef");

    for (int k = 0; k < 7; ++k)
    {
        ASSERT_TRUE (device->setParam ("Model", modelValue (k)));
        // Preparing again after each change starts the model's run from a reset plug-in, so the
        // model before it leaves nothing behind in the comparison.
        device->prepare (48000.0, 512);
        const auto hosted = test::processInBlocks (*device, test::referenceSignal(), test::kUnevenBlocks);

        // Same code, same arithmetic: bit-identical output is the only right answer.
        EXPECT_EQ (test::firstDifference (hosted, test::referenceOutput (k)), -1) << "model " << k;
        EXPECT_EQ (device->reportedLatency(), 0) << "model " << k;
    }
}

TEST (KelvoRefFixture, ModelParameterHasSevenStepsRoundingToNearest)
{
    auto device = openKelvoRef();
    auto* model = device->inst->getParameters()[0];
    EXPECT_EQ (model->getName (128), "Model");
    EXPECT_EQ (model->getNumSteps(), 7);

    // v selects round(6 v).
    struct Case { float value; int model; };
    // Values near the rounding edges: 0.07 gives 0.42, which rounds to 0; 0.1 gives 0.6, which
    // rounds to 1; 0.58 gives 3.48, which rounds to 3; 0.92 gives 5.52, which rounds to 6.
    for (const Case c : { Case { 0.0f, 0 }, { 0.07f, 0 }, { 0.1f, 1 }, { 0.5f, 3 }, { 0.58f, 3 }, { 0.92f, 6 }, { 1.0f, 6 } })
    {
        ASSERT_TRUE (device->setParam ("Model", c.value));
        EXPECT_EQ (test::matchingModel (*device), c.model) << "value " << c.value;
    }
}

TEST (KelvoRefFixture, StateCarriesTheModel)
{
    auto source = openKelvoRef();
    ASSERT_TRUE (source->setParam ("Model", modelValue (3)));
    juce::MemoryBlock state;
    source->inst->getStateInformation (state);
    ASSERT_FALSE (state.isEmpty());

    auto target = openKelvoRef();
    // Seeing model 0 first shows that the later 3 comes from the state and not from the instance's
    // own start.
    ASSERT_EQ (test::matchingModel (*target), 0);  // a new instance starts at model 0
    target->inst->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (test::matchingModel (*target), 3);
}

TEST (KelvoRefFixture, ModuleCarriesNoAllocatorOfItsOwn)
{
    // A plug-in that defined malloc or free would take over its host's allocator.
    const std::string module = std::string (KELVO_REF_VST3) + "/Contents/x86_64-linux/KelvoRef.so";
    // With --defined-only, nm lists only the symbols the module defines itself. Finding the
    // factory entry point shows the listing really is of the plug-in module.
    const auto symbols = test::runProcess ({ "/usr/bin/nm", "--defined-only", module });
    ASSERT_EQ (symbols.status, 0) << symbols.err;
    ASSERT_NE (symbols.out.find ("GetPluginFactory"), std::string::npos);

    // Searching for a blank, the name and then a line end matches only a whole symbol at the end
    // of an nm line, so a name such as xmalloc does not count as malloc.
    for (const char* name : { "malloc", "free", "calloc", "realloc", "reallocarray", "posix_memalign",
                              "aligned_alloc", "memalign", "valloc", "pvalloc" })
        EXPECT_EQ (symbols.out.find (std::string (" ") + name + "\n"), std::string::npos) << name;
}
