// Links reach the browser only as plain web addresses, and never through a shell.
#include "LinkOpener.h"

#include "OnlineTestKit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace
{

using kelvo::ui::LinkOpener;

TEST (LinkOpener, RefusesAnythingButAPlainWebAddress)
{
    const char* refused[] = {
        "",
        "javascript:alert(1)",
        "JavaScript:alert(document.cookie)",
        "file:///etc/passwd",
        "FILE:///home",
        "ftp://x.test/",
        "data:text/html,<b>x</b>",
        "x.test/page",
        "http:/x.test",
        "https://",
        "https:///path",
        "https://user@/path",
        "https://x.test:80a/",
        "https://[::1/",
        "https://[]/",
        "httpx://x.test/",
        " https://x.test/",
        "https://x.test/a b",
        "https://x.test/a\tb",
        "https://x.test/\n",
        "https://x.test/\r",
        "https://x.test/\x7f",
        "https://x.test/\"; touch /tmp/kelvo-pwned; \"",
        "https://x.test/'$(touch /tmp/kelvo-pwned)'",
        "https://x.test/$(touch${IFS}/tmp/kelvo-pwned)",
        "https://x.test/`id`",
        "https://x.test/a\\b",
        "https://x.test/<script>",
        "https://x.test/a|b",
    };
    for (const char* url : refused)
    {
        std::vector<juce::String> launched;
        const LinkOpener opener ([&] (const juce::String& u) { launched.push_back (u); return true; });
        EXPECT_FALSE (opener.open (url)) << url;
        EXPECT_FALSE (kelvo::ui::isSafeLink (url)) << url;
        EXPECT_TRUE (launched.empty()) << url;
    }

    // Characters outside ASCII are refused too (a no-break space, a right-to-left override).
    for (const juce::String& url : { juce::String::fromUTF8 ("https://x.test/a\xc2\xa0" "b"),
                                    juce::String::fromUTF8 ("https://x.test/\xe2\x80\xae" "gpj.exe") })
        EXPECT_FALSE (kelvo::ui::isSafeLink (url)) << url;
}

TEST (LinkOpener, HandsPlainWebAddressesToTheLauncherUnchanged)
{
    const char* accepted[] = {
        "https://quorvex.com",
        "https://quorvex.com/",
        "HTTPS://Quorvex.com/Kelvo?a=1&b=2#top",
        "http://127.0.0.1:8080/x",
        "https://[::1]:8443/p",
        "https://x.test/a%20b?utm_source=kelvo&utm_medium=plugin&utm_campaign=promo",
        "https://x.test/path;params(1)!*+,=~-._",
    };
    for (const char* url : accepted)
    {
        std::vector<juce::String> launched;
        const LinkOpener opener ([&] (const juce::String& u) { launched.push_back (u); return true; });
        EXPECT_TRUE (opener.open (url)) << url;
        ASSERT_EQ (launched.size(), 1u) << url;
        EXPECT_EQ (launched[0], juce::String (url));
    }

    const LinkOpener failing ([] (const juce::String&) { return false; });
    EXPECT_FALSE (failing.open ("https://x.test/")) << "a launcher that fails is reported";
}

/** The desktop opener, with "xdg-open" replaced on the PATH by a script that records its
    arguments: the address arrives as one argument, byte for byte, and nothing in it is run. */
TEST (LinkOpener, StartsTheDesktopOpenerWithTheAddressAsOneArgument)
{
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File record = temp.folder.getChildFile ("args");
    const juce::File script = temp.folder.getChildFile ("xdg-open");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.getFullPathName()
                                         + ".tmp\"\nmv \"" + record.getFullPathName() + ".tmp\" \""
                                         + record.getFullPathName() + "\"\n", false, false, "\n"));
    ASSERT_EQ (::chmod (script.getFullPathName().toRawUTF8(), 0755), 0);

    const std::string path = temp.folder.getFullPathName().toStdString() + ":" + (std::getenv ("PATH") ? std::getenv ("PATH") : "");
    const kelvo::test::ScopedEnv env ("PATH", path.c_str());

    // Shell-active characters a URL may legally hold: with a shell in between, ";" and "&"
    // would end the command and start another.
    const juce::String url = "https://x.test/p;touch=1?a=1&b=(2)#frag";
    ASSERT_TRUE (kelvo::ui::launchWithDesktopOpener (url));

    // The opener runs detached: its record appears when it has run (at most a minute).
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (10);
    ASSERT_TRUE (record.existsAsFile());
    EXPECT_EQ (record.loadFileAsString(), "1\n" + url + "\n");

    // A missing opener is reported, not hidden.
    const kelvo::test::ScopedEnv empty ("PATH", temp.folder.getChildFile ("nothing-here").getFullPathName().toRawUTF8());
    EXPECT_FALSE (kelvo::ui::launchWithDesktopOpener (url));
}

} // namespace
