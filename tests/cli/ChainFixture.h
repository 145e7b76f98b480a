#pragma once

#include "OpenedChains.h"
#include "TempFolder.h"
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
        ASSERT_TRUE (temp.made());
        cli::gLastError.clear();
    }

    void TearDown() override
    {
        cli::closeOpenedChains();
        cli::gLastError.clear();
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

    TempFolder temp { "kelvo-chain-test" };
    const juce::File& folder = temp.folder;
};

} // namespace kelvo::test
