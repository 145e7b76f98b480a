#pragma once

#include "CheckReader.h"
#include "MeasureReader.h"
#include "RunProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/** Results for the tabs' tests read from documents the built KelvoCli writes during the run,
    as the plug-in reads them. */
namespace kelvo::test
{

/** Runs `KelvoCli <args> --out=...` (a "measure" or a "check" command), with `environment`
    ("NAME=value" entries) added to the tool's environment, and returns the document it wrote.
    A check that finds a fault ends with status 1 and still writes its document. Empty, with a
    test failure, when the tool fails or writes nothing. */
inline juce::String toolDocument (std::vector<std::string> args, const std::vector<std::string>& environment = {})
{
    TempFolder folder ("kelvo-tab");
    if (! folder.made())
    {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    const bool check = ! args.empty() && args[0] == "check";
    const auto out = folder.path ("result.json");
    args.push_back ("--out=" + out);

    // Through env(1), so that the test process's own environment is never changed while
    // other threads (a render thread) may read it.
    std::vector<std::string> argv { "/usr/bin/env" };
    argv.insert (argv.end(), environment.begin(), environment.end());
    argv.push_back (cliPath());
    argv.insert (argv.end(), args.begin(), args.end());
    const auto run = runProcess (argv);
    if (! (run.status == 0 || (check && run.status == 1)))
    {
        ADD_FAILURE() << "KelvoCli failed (" << run.status << "): " << run.err;
        return {};
    }
    const auto text = juce::File (out).loadFileAsString();
    if (text.isEmpty())
        ADD_FAILURE() << "KelvoCli wrote no document";
    return text;
}

/** The document of `KelvoCli <args>` (toolDocument) read as the plug-in reads it. Null, with a
    test failure, when the tool fails or the document does not read. */
inline std::shared_ptr<const ui::ChainResult> toolResult (std::vector<std::string> args,
                                                          const std::vector<std::string>& environment = {})
{
    const bool check = ! args.empty() && args[0] == "check";
    const auto text = toolDocument (std::move (args), environment);
    if (text.isEmpty())
        return nullptr;
    auto r = std::make_shared<ui::ChainResult>();
    if (! (check ? ui::parseChecks (text, *r) : ui::parseMeasure (text, *r)))
    {
        ADD_FAILURE() << "the document does not read";
        return nullptr;
    }
    return r;
}

} // namespace kelvo::test
