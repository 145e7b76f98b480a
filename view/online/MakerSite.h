#pragma once

#include "RunningVersion.h"

#include <juce_core/juce_core.h>

/** Where the plug-in's few web addresses live. The site's address is this one constant; the
    paths below are fixed, so a change of host touches nothing else. Tests give the helpers an
    address of their own instead (a loopback server). */
namespace kelvo::ui
{

/** The maker's web site: the default download page, the logo's link, and the host of the
    version document, the promo feed and the product page. No trailing slash. */
inline constexpr const char* kMakerSite = "https://quorvex.com";

inline constexpr const char* kVersionDocumentPath = "/kelvo-version.json";
inline constexpr const char* kPromoFeedPath = "/promo.json";
inline constexpr const char* kProductPagePath = "/kelvo.html";

/** The update checker's settings file (the promo's is fixed inside Promo). */
inline constexpr const char* kUpdatesAppName = "Quorvex Kelvo Updates";

inline juce::String makerSite()           { return kMakerSite; }
inline juce::String versionDocumentUrl()  { return makerSite() + kVersionDocumentPath; }
inline juce::String promoFeedUrl()        { return makerSite() + kPromoFeedPath; }
inline juce::String productPageUrl()      { return makerSite() + kProductPagePath; }

} // namespace kelvo::ui
