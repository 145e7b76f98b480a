#include "Commands.h"
#include "Options.h"

// Commands whose bodies are not built yet answer with the usage status.
namespace kelvo::cli
{

int measure (const juce::String&, const juce::StringArray&) { return usage(); }
int check (const juce::String&, const juce::StringArray&)   { return usage(); }
int serve()                                                 { return usage(); }
int selftest (const juce::String&)                          { return usage(); }
int library()                                               { return usage(); }

} // namespace kelvo::cli
