#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvo::ui
{

/** Whether `url` may be handed to the browser: an http or https address (either case) with
    a host, an optional numeric port, and nothing but printable ASCII outside the quoting
    and expansion characters (no whitespace, control characters, quotes of any kind,
    backslash, "$", "<", ">", "{", "}", "|", "^"). Links come from downloaded documents, so
    anything else is refused rather than passed on: every legitimate link can be written
    within these rules with percent-encoding. */
bool isSafeLink (const juce::String& url);

/** Starts the desktop's opener, "xdg-open", with `url` as its one argument: spawned directly,
    never through a shell, in a session of its own, with standard input and output on
    /dev/null and none of the host's other descriptors. Does not wait for it (openers that
    have ended are reaped on the next call). True when it started. Does not check `url`. */
bool launchWithDesktopOpener (const juce::String& url);

/** Opens links in the default browser, refusing any that isSafeLink() does not pass. The
    launcher that starts the browser can be replaced, so that tests see what would be opened
    without opening anything. */
class LinkOpener
{
public:
    using Launcher = std::function<bool (const juce::String& url)>;

    /** Opens through launchWithDesktopOpener. */
    LinkOpener();
    explicit LinkOpener (Launcher launcher);

    /** True when `url` passed isSafeLink() and the launcher started it. Message thread; does
        not wait for the browser. */
    bool open (const juce::String& url) const;

private:
    Launcher launcher;
};

} // namespace kelvo::ui
