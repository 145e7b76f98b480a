#include "ConsoleSafe.h"

#include <gtest/gtest.h>

using kelvo::consoleSafe;

TEST (ConsoleSafe, ControlCharactersAreShownAndTextIsKept)
{
    struct Case { const char* what; std::string text; std::string shown; };
    const Case cases[] {
        { "a title change and a clear screen in a bundle's name", "\x1b]0;PWNED\a\x1b[2J x.vst3",
          "\\x1b]0;PWNED\\x07\\x1b[2J x.vst3" },
        { "a carriage return that would overwrite the line", "ok\rFAIL", "ok\\x0dFAIL" },
        { "a line feed that would forge a line", "a\nb", "a\\x0ab" },
        { "a tab and a backspace", "a\tb\bc", "a\\x09b\\x08c" },
        { "the first and last C0 characters and DEL", std::string ("\x00\x1f\x7f", 3), "\\x00\\x1f\\x7f" },
        { "C1 controls, CSI and NEL among them", "\xc2\x80\xc2\x85\xc2\x9b" "2J\xc2\x9f", "\\u0080\\u0085\\u009b2J\\u009f" },
        { "a byte that is no UTF-8, read as CSI by an 8-bit terminal", "a\x9b" "2J", "a\\x9b2J" },
        { "a sequence cut short, and bytes that start none", "\xd0 \xff\xc0\xaf", "\\xd0 \\xff\\xc0\\xaf" },
        { "Cyrillic, a no-break space, a sign above the C1 range", "Эквалайзер\xc2\xa0\xc2\xa9 − 1", "Эквалайзер\xc2\xa0\xc2\xa9 − 1" },
        { "four-byte characters and U+FFFD", "\xf0\x9f\x8e\x9b \xef\xbf\xbd", "\xf0\x9f\x8e\x9b \xef\xbf\xbd" },
        { "a backslash stays", "C:\\x1b", "C:\\x1b" },
        { "nothing", "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (consoleSafe (c.text.data(), c.text.size()), c.shown) << c.what;
        // What is shown holds no control byte and no C1 character at all.
        for (const char ch : c.shown)
            EXPECT_FALSE ((unsigned char) ch < 0x20 || ch == 0x7f) << c.what;
        // The two-byte UTF-8 form of CSI must not survive anywhere in the output.
        EXPECT_EQ (c.shown.find ("\xc2\x9b"), std::string::npos) << c.what;
    }
}

TEST (ConsoleSafe, FrameworkTextGivesTheSame)
{
    const juce::String text = juce::String::fromUTF8 ("Плагин \x1b[31mкрасный\x1b[0m \xc2\x9b");
    EXPECT_EQ (consoleSafe (text), "Плагин \\x1b[31mкрасный\\x1b[0m \\u009b");
}
