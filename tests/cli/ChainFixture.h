#pragma once

#include "OpenedChains.h"
#include "Options.h"
#include "PluginDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kelvo::test
{

/** Shared ground for tests that open chains in process: a private temporary folder, the
    KelvoRef fixture's path, its saved states, and a clean cache and last error afterwards. */
class ChainFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp makes the folder atomically: tests run in parallel processes.
        std::string name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("kelvo-chain-test-XXXXXX").getFullPathName().toStdString();
        ASSERT_NE (::mkdtemp (name.data()), nullptr);
        folder = juce::File (name);
        cli::gLastError.clear();
    }

    void TearDown() override
    {
        cli::closeOpenedChains();
        cli::gLastError.clear();
        folder.deleteRecursively();
    }

    static juce::String ref() { return KELVO_REF_VST3; }

    /** Writes the state KelvoRef saves with Model set to `model` into `name`; returns its path. */
    juce::String writeKelvoRefState (int model, const juce::String& name = "state.bin")
    {
        PluginDevice device;
        juce::String error;
        EXPECT_TRUE (device.open (ref(), 0, 48000.0, 512, error)) << error;
        EXPECT_TRUE (device.setParam ("Model", (float) model / 6.0f));
        juce::MemoryBlock state;
        device.inst->getStateInformation (state);
        const juce::File file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (state.getData(), state.getSize()));
        return file.getFullPathName();
    }

    juce::File folder;
};

} // namespace kelvo::test
