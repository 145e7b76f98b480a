#include "DetectionLimits.h"
#include "Decibels.h"

#include <algorithm>

namespace kelvo
{

namespace
{
    /** The strongest level among `items` (by their `db`) plus the margin; silence
        plus the margin when there is none. */
    template <typename Items>
    double floorAbove (const Items& items)
    {
        double strongest = kSilentPowerDb;
        for (const auto& item : items)
            strongest = std::max (strongest, item.db);
        return strongest + kReferenceMarginDb;
    }

    template <typename Items>
    void dropAtOrBelow (Items& items, double floor)
    {
        items.erase (std::remove_if (items.begin(), items.end(), [floor] (const auto& item) { return item.db <= floor; }),
                     items.end());
    }
}

void limitByReference (ToneResult& tone, const ToneResult& reference)
{
    // Limits relative to a fundamental below the floor stay undetermined, as its ratios are.
    if (fundamentalBelowFloor (tone))
        return;
    tone.thd_limit = std::max (tone.thd_limit, std::max (reference.thd_limit, reference.thd_f) * kReferenceMargin);
    tone.aliasing_limit = std::max (tone.aliasing_limit,
                                    std::max (reference.aliasing_limit, reference.aliasing) * kReferenceMargin);
    tone.thd_detected = tone.thd_detected && tone.thd_f > tone.thd_limit;
    tone.aliasing_detected = tone.aliasing_detected && tone.aliasing > tone.aliasing_limit;
}

void applyMethodFloor (ToneResult& tone, const ToneResult& reference)
{
    const double floor = floorAbove (reference.products);
    dropAtOrBelow (tone.products, floor);
    tone.method_floor_db = floor;
}

void limitByReference (ImdResult& imd, const ImdResult& reference)
{
    if (carrierBelowFloor (imd))
        return;
    imd.limit = std::max (imd.limit, std::max (reference.limit, reference.imd) * kReferenceMargin);
    imd.detected = imd.detected && imd.imd > imd.limit;
    dropAtOrBelow (imd.sides, floorAbove (reference.sides));
}

} // namespace kelvo
