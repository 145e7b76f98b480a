#pragma once

#include <juce_core/juce_core.h>

/** What the top bar and the status line draw of the two background helpers, as plain values
    copied once per frame (UpdateChecker::notice(), Promo::item()). Drawing code includes
    this header alone (target kelvo_view_online_values) and never touches the helpers. */
namespace kelvo::ui
{

/** The update notice: whether a newer version is known, which one, and the page its link
    opens. */
struct UpdateNotice
{
    bool available = false;
    juce::String latest;
    juce::String url;
};

/** One promotional link of the feed; empty title and url when none is shown. */
struct PromoItem
{
    juce::String title;
    juce::String url;
};

} // namespace kelvo::ui
