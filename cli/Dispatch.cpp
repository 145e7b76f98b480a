#include "Commands.h"
#include "Options.h"

namespace kelvo::cli
{

int dispatch (const juce::StringArray& args)
{
    const int count = args.size();
    const juce::String word = count > 0 ? args[0] : juce::String();

    // The order matters: "selftest", "measure" and "check" need a second argument,
    // "serve" and "library" ignore any further ones.
    if (count >= 2 && word == "selftest")  return selftest (args[1]);
    if (count == 0)                        return usage();
    if (word == "serve")                   return serve();
    if (count >= 2 && word == "measure")   return measure (args[1], args);
    if (word == "library")                 return library();
    if (count < 2)                         return usage();
    if (word == "check")                   return check (args[1], args);
    return usage();
}

} // namespace kelvo::cli
