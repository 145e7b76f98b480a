#pragma once

#include "Promo.h"

#include <juce_core/juce_core.h>

/** The three links of the window, built as the window's clicks open them; each then goes
    through LinkOpener::open, which refuses what is not a plain web address. */
namespace kelvo::ui
{

/** The maker's site with the logo's source mark. */
juce::String logoLink();

/** The update notice's download page with the update's source mark appended as a query or
    to the query. */
juce::String updateLink (const juce::String& downloadUrl);

/** The shown promo item's link with the promo's source mark (Promo::withSource); empty when
    no item is shown. */
juce::String promoLink (const Promo::Item& item);

} // namespace kelvo::ui
