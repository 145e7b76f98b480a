#pragma once

#include "CheckRequest.h"
#include "MeasureRequest.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kelvo::ui { struct LibEntry; }

/** The five commands of KelvoCli. Each returns its exit status; measure and check take the
    request read from their command line (dispatch(), and serve() for each served line). */
namespace kelvo::cli
{

int measure (const MeasureRequest& request);
int check (const CheckRequest& request);
int serve();
int selftest (const juce::String& referencePath);
int library();

/** The lines `library` prints: vendor, name and formats ("VST3", "AU" or "VST3, AU") of each
    entry, in columns of 22 and 34 bytes separated by " | ". */
std::string libraryListing (const std::vector<ui::LibEntry>& entries);

/** Dispatches one command line (command word first): reads it once and runs its command. A
    one-shot measure or check whose --out= names standard output's own file gets that output
    for its document (keepStandardOutputForDocument()). */
int dispatch (const juce::StringArray& args);

} // namespace kelvo::cli
