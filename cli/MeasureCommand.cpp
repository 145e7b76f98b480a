#include "Commands.h"
#include "Options.h"

namespace kelvo::cli
{

// Not built yet: answers with the usage status.
int measure (const juce::String&, const juce::StringArray&) { return usage(); }

} // namespace kelvo::cli
