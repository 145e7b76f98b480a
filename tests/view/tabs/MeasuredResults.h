#pragma once

#include "ToolDocuments.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

/** Results of the result tabs' tests measured by the built KelvoCli during the run and read as
    the plug-in reads them. */
namespace kelvo::test
{

/** `KelvoCli measure <args>` read as the plug-in reads it (toolResult); null (with a test
    failure) when the tool fails or the document does not read. Each argument list is
    measured once per test program; later calls share that result, which is never changed. */
inline std::shared_ptr<const ui::ChainResult> measuredResult (const std::vector<std::string>& args)
{
    static std::map<std::vector<std::string>, std::shared_ptr<const ui::ChainResult>> measured;
    if (const auto known = measured.find (args); known != measured.end())
        return known->second;

    std::vector<std::string> command { "measure" };
    command.insert (command.end(), args.begin(), args.end());
    auto r = toolResult (command);
    if (r != nullptr)
        measured[args] = r;
    return r;
}

/** The compressor (ref#5) through the dynamics group, at the default test level of -12 dBFS. */
inline std::shared_ptr<const ui::ChainResult> measuredCompressor() { return measuredResult ({ "ref#5", "--only=dyn" }); }

/** The polynomial model (ref#1) through the IMD group, at -12 dBFS. */
inline std::shared_ptr<const ui::ChainResult> measuredPolyImd() { return measuredResult ({ "ref#1", "--only=imd" }); }

/** The hard clipper (ref#2, at +-0.501) through the scope group at 0 dBFS, so that the test
    waveforms' peaks of 1.0 are cut. */
inline std::shared_ptr<const ui::ChainResult> measuredClipperScope()
{
    return measuredResult ({ "ref#2", "--only=scope", "--level=0" });
}

} // namespace kelvo::test
