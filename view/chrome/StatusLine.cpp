#include "StatusLine.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Num.h"
#include "Palette.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kItemGap = 20;          // between the items, left to right
constexpr float kPromoGap = 10;         // at least this between the last item and the promo link
constexpr float kPromoMinWidth = 120;   // a promo link with no more room than this is left out

// The promo's title is two sizes larger than the items (13 against 11) and stands half a
// pixel lower: at its full size the middle of its lowercase (x-height 0.53 em) then lies
// within a thirtieth of a pixel of the items'.
constexpr float kPromoBelowItems = 0.5f;

/** The result the status line describes: chain A's as the frame holds it, else B's. */
const ChainResult* shownResult (const State& st)
{
    if (st.results[kTargetA] != nullptr)
        return st.results[kTargetA].get();
    return st.results[kTargetB].get();
}

/** Tenths below 10 s, then whole seconds, however many: a whole number always reads as one
    (num's six significant digits would write 10^6 s as 1e+06). */
juce::String ageText (double seconds)
{
    if (seconds < 10 || ! std::isfinite (seconds))
        return num (seconds, 1);
    return juce::String ((juce::int64) std::llround (seconds));
}

/** The running job, the last error, or the wait for plug-ins; empty text when none applies. */
StatusItem jobItem (const State& st)
{
    if (st.status.isNotEmpty())
        return { tr (st.lang, "st.run", { st.status.upToFirstOccurrenceOf (":", false, false),
                                          st.status.fromFirstOccurrenceOf (": ", false, false) }),
                 kAccent };
    if (st.lastError.isNotEmpty())
        return { st.lastError, kAccent };
    if (! hasActiveChain (st))
        return { tr (st.lang, "st.wait"), kLabel };
    return {};
}

StatusItem noteItem (const State& st, const ChainResult* r, double nowMs)
{
    if (st.mode == kTabHarmonics)
        return { tr (st.lang, "st.limit"), kLabel };
    if (st.lastResultMs > 0 && r != nullptr)
    {
        const double age = (nowMs - st.lastResultMs) / 1000.0;
        // Off live, an old age says nothing useful; live, it shows that nothing re-measured.
        if (st.live || age < 600)
            return { tr (st.lang, "st.ago", { ageText (age) }), kLabel };
    }
    return {};
}

} // namespace

juce::String rateInKilohertz (double sampleRate)
{
    if (sampleRate == 44100.0)
        return "44.1";
    char text[64];
    const auto written = std::to_chars (text, text + sizeof (text), sampleRate / 1000.0, std::chars_format::general, 6);
    return juce::String (text, (size_t) (written.ptr - text));
}

std::vector<StatusItem> statusItems (const State& st, double nowMs)
{
    const ChainResult* r = shownResult (st);
    const Lang lang = st.lang;
    std::vector<StatusItem> items;

    if (st.mode != kTabChecks)
        items.push_back ({ tr (lang, "st.lvl", { num (r != nullptr ? r->level : st.level, 0, true) + " dBFS" }), kLabel });
    if (r != nullptr && ! isPerChainTab (st.mode))
        items.push_back ({ tr (lang, "st.ch." + r->channel), kLabel });
    if (r != nullptr)
        items.push_back ({ tr (lang, "st.rate", { rateInKilohertz (r->fs), juce::String (r->block) }), kLabel });
    else
        items.push_back ({ tr (lang, "st.rate", { "48", "512" }), kLabel });
    items.push_back ({ tr (lang, "st.iso"), kLabel });

    for (auto item : { jobItem (st), noteItem (st, r, nowMs) })
        if (item.text.isNotEmpty())
            items.push_back (std::move (item));
    return items;
}

void drawStatus (Frame& f, const StatusInput& in)
{
    NVGcontext* vg = f.vg;
    const float baseline = statusBaseline (f.height);
    float x = kEdgeMargin;

    setFont (vg, kFaceRegular, kTextLabel);
    for (const auto& item : statusItems (f.st, in.nowMs))
        x = drawTextInCurrentFace (vg, x, baseline, item.text, item.rgb, NVG_ALIGN_LEFT) + kItemGap;

    if (in.promoTitle.isEmpty())
        return;
    setFont (vg, kFaceRegular, kTextEmphasis);
    const float right = f.width - kEdgeMargin;
    const float room = right - (x + kPromoGap);
    const float w = std::min (textWidth (vg, in.promoTitle), room);
    if (w <= kPromoMinWidth)
        return;
    const bool hovered = f.mouseX >= right - w && f.mouseX <= right && f.mouseY >= f.height - kStatusHeight
                      && f.mouseY <= f.height;
    f.fit (right, f.height - (kStatusBaselineRise - kPromoBelowItems), w, in.promoTitle, kTextEmphasis,
           hovered ? 500 : 400, hovered ? kAccent : kSecondary, NVG_ALIGN_RIGHT);
    f.push (right - w, f.height - kStatusHeight, w, kStatusHeight, Act::PromoLink, 0);
}

} // namespace kelvo::ui
