#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace kelvo::ui { struct LibEntry; }

/** The five commands of KelvoCli. Each receives the whole argument list (command word
    included) and returns its exit status. `plugin` is the second argument, unchanged. */
namespace kelvo::cli
{

int measure (const juce::String& plugin, const juce::StringArray& args);
int check (const juce::String& plugin, const juce::StringArray& args);
int serve();
int selftest (const juce::String& referencePath);
int library();

/** The lines `library` prints: vendor, name and formats ("VST3", "AU" or "VST3, AU") of each
    entry, in columns of 22 and 34 bytes separated by " | ". */
std::string libraryListing (const std::vector<ui::LibEntry>& entries);

/** Dispatches one command line; see main(). Exposed so that tests run it in process. */
int dispatch (const juce::StringArray& args);

} // namespace kelvo::cli
