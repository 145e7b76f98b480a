// The pure rules of the update check and the promo feed: version comparison, the promo's
// source mark, which feed items are kept, and the window's links.
#include "MakerSite.h"
#include "Promo.h"
#include "UpdateChecker.h"
#include "WindowLinks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using kelvo::ui::Promo;
using kelvo::ui::UpdateChecker;

TEST (CompareVersions, OrdersDottedNumbersPartByPart)
{
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        { "1.0.10", "1.0.2", 1 },        // numbers, not text
        { "1.1", "1.1.0", 0 },           // a missing part is 0
        { "2", "1.9.9", 1 },
        { "", "1.0.2", -1 },
        { "1.0.2", "1.0.2", 0 },
        { "1.0.2", "1.0.3", -1 },
        { "9.9", "1.0.2", 1 },
        { "1.2beta", "1.2", 0 },         // leading digits only
        { "1.x", "1.0", 0 },             // no leading digits is 0
        { "1..2", "1.0.2", 0 },
        // No wrap-around: with 32-bit parts 4294967297 would read as 1, and
        // 18446744073709551617 would wrap a 64-bit one to 1.
        { "4294967297", "2", 1 },
        { "1.18446744073709551617", "1.2", 1 },
        // Parts beyond 64 bits saturate: the two compare equal rather than wrapping apart.
        { "99999999999999999999999", "99999999999999999999998", 0 },
        // No negative parts: a sign is not a digit, so "-1" reads as 0 and is not older.
        { "1.-1", "1.0", 0 },
        { "-5", "0", 0 },
        { " 2", "1", -1 },               // no leading spaces either
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (UpdateChecker::compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (UpdateChecker::compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (PromoWithSource, MarksTheSourceOnce)
{
    struct Case { const char* url; const char* expected; };
    const Case cases[] = {
        { "https://x.test/a", "https://x.test/a?utm_source=kelvo&utm_medium=plugin&utm_campaign=promo" },
        { "https://x.test/a?b=1", "https://x.test/a?b=1&utm_source=kelvo&utm_medium=plugin&utm_campaign=promo" },
        // An existing source keeps its place and the rest of the query.
        { "https://x.test/a?utm_source=x&utm_campaign=y", "https://x.test/a?utm_source=kelvo&utm_campaign=y" },
        { "https://x.test/a?b=1&utm_source=other", "https://x.test/a?b=1&utm_source=kelvo" },
        { "https://x.test/a?utm_source=&c=2", "https://x.test/a?utm_source=kelvo&c=2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Promo::withSource (c.url), juce::String (c.expected)) << c.url;
}

TEST (PromoParseInto, KeepsTitledWebLinksOtherThanTheProductPage)
{
    juce::Array<Promo::Item> items;
    ASSERT_TRUE (Promo::parseInto (R"json({"items":[
        {"title":"Kept","url":"https://x.test/one"},
        {"title":"Upper case scheme","url":"HTTP://x.test/two"},
        {"title":"Not the web","url":"ftp://x.test/three"},
        {"title":"Script","url":"javascript:alert(1)"},
        {"title":"Product page","url":"https://x.test/KELVO.html?a=1"},
        {"title":"","url":"https://x.test/untitled"},
        {"url":"https://x.test/no-title"},
        {"title":"No url"},
        {"title":["not text"],"url":"https://x.test/array-title"},
        "not an object",
        {"title":"Also kept","url":"https://x.test/four","extra":1}
    ],"other":true})json", items));

    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0].title, "Kept");
    EXPECT_EQ (items[1].url, "HTTP://x.test/two");
    EXPECT_EQ (items[2].title, "Also kept");
    EXPECT_EQ (items[2].url, "https://x.test/four");
}

TEST (PromoParseInto, RefusesTextThatIsNotAFeed)
{
    const std::string deep = "{\"items\":[{\"title\":\"T\",\"url\":\"https://x.test/\"}],\"d\":"
                           + std::string (40, '[') + std::string (40, ']') + "}";
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        { "empty", "" },
        { "not JSON", "<html>hello</html>" },
        { "an array", R"([{"title":"T","url":"https://x.test/"}])" },
        { "items not an array", R"({"items":{"title":"T","url":"https://x.test/"}})" },
        { "no items", R"({"title":"T"})" },
        { "nested deeper than documents go", deep },
        { "longer than a document may be",
          "{\"items\":[{\"title\":\"T\",\"url\":\"https://x.test/\"}],\"pad\":\"" + std::string (70000, 'x') + "\"}" },
    };
    for (const auto& c : cases)
    {
        juce::Array<Promo::Item> items;
        items.add ({ "left over", "https://x.test/" });
        EXPECT_FALSE (Promo::parseInto (juce::String::fromUTF8 (c.text.c_str()), items)) << c.name;
        EXPECT_TRUE (items.isEmpty()) << c.name;
    }

    juce::Array<Promo::Item> items;
    EXPECT_TRUE (Promo::parseInto (R"({"items":[]})", items)) << "a feed, even with no items";
}

TEST (WindowLinks, CarryTheirSourceMarks)
{
    EXPECT_EQ (kelvo::ui::logoLink(), kelvo::ui::makerSite() + "?utm_source=kelvo&utm_medium=plugin&utm_campaign=logo");
    EXPECT_EQ (kelvo::ui::updateLink ("https://x.test/get"),
               "https://x.test/get?utm_source=kelvo&utm_medium=plugin&utm_campaign=update");
    EXPECT_EQ (kelvo::ui::updateLink ("https://x.test/get?v=2"),
               "https://x.test/get?v=2&utm_source=kelvo&utm_medium=plugin&utm_campaign=update");
    EXPECT_EQ (kelvo::ui::promoLink ({ "T", "https://x.test/p" }),
               "https://x.test/p?utm_source=kelvo&utm_medium=plugin&utm_campaign=promo");
    EXPECT_TRUE (kelvo::ui::promoLink ({}).isEmpty());
}

} // namespace

TEST (OnlineSettings, FolderFollowsAnAbsoluteConfigHome)
{
    // Test processes point XDG_CONFIG_HOME at a private folder (keepWindowsOffline); restore it.
    const char* before = std::getenv ("XDG_CONFIG_HOME");
    const std::string saved = before != nullptr ? before : "";

    ::setenv ("XDG_CONFIG_HOME", "/tmp/kelvo-config-elsewhere", 1);
    EXPECT_EQ (kelvo::ui::defaultSettingsFolder().getFullPathName(), "/tmp/kelvo-config-elsewhere/Quorvex");

    // A relative value is not a settings folder by the convention: .config in the home is used.
    ::setenv ("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ (kelvo::ui::defaultSettingsFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Quorvex"));

    if (before != nullptr)
        ::setenv ("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv ("XDG_CONFIG_HOME");
}
