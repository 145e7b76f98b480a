/*
 * Builds the window's three outbound links, each with a source mark; the update link appends its
 * mark with & when the download address already holds a query.
 */
#include "WindowLinks.h"

#include "MakerSite.h"

namespace kelvo::ui
{

juce::String logoLink()
{
    return makerSite() + "?utm_source=kelvo&utm_medium=plugin&utm_campaign=logo";
}

juce::String updateLink (const juce::String& downloadUrl)
{
    return downloadUrl + (downloadUrl.containsChar ('?') ? "&" : "?") + "utm_source=kelvo&utm_medium=plugin&utm_campaign=update";
}

juce::String promoLink (const Promo::Item& item)
{
    return item.url.isEmpty() ? juce::String() : Promo::withSource (item.url);
}

} // namespace kelvo::ui
