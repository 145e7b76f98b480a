#include "DevAids.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvo::ui
{
namespace
{

// The search text a developer hands a new view is UTF-8, Cyrillic included; unset is empty.
TEST (DevAids, SearchTextFromTheEnvironment)
{
    struct Case { const char* value; juce::String expected; };
    const Case cases[] = {
        { nullptr, {} },
        { "zam", "zam" },
        { "\xd1\x8d\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xbd", juce::String (juce::CharPointer_UTF8 ("\xd1\x8d\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xbd")) },
    };
    for (const auto& c : cases)
    {
        if (c.value == nullptr)
            ::unsetenv ("KELVO_DEV_SEARCH");
        else
            ::setenv ("KELVO_DEV_SEARCH", c.value, 1);
        EXPECT_EQ (devSearchText(), c.expected);
    }
    ::unsetenv ("KELVO_DEV_SEARCH");
}

} // namespace
} // namespace kelvo::ui
