#include "DetectionLimits.h"
#include "Decibels.h"

#include <algorithm>
#include <cmath>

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

    /** What the reference shows of a figure: the larger of its limit and its measured figure,
        leaving out one that is not a number; NaN when neither is one. */
    double referenceFigure (double limit, double measured)
    {
        if (std::isnan (limit))
            return measured;
        if (std::isnan (measured))
            return limit;
        return std::max (limit, measured);
    }

    /** `limit` raised to the reference's figure plus the margin where that is higher. A limit
        that is undetermined stays so, and a reference without a figure raises nothing: said
        here, not left to the order of std::max's arguments. */
    double raisedLimit (double limit, double reference)
    {
        if (std::isnan (limit) || std::isnan (reference))
            return limit;
        return std::max (limit, reference * kReferenceMargin);
    }
}

void limitByReference (ToneResult& tone, const ToneResult& reference)
{
    // Limits relative to a fundamental below the floor stay undetermined, as its ratios are.
    if (tone.below_floor)
        return;
    tone.thd_limit = raisedLimit (tone.thd_limit, referenceFigure (reference.thd_limit, reference.thd_f));
    tone.aliasing_limit = raisedLimit (tone.aliasing_limit, referenceFigure (reference.aliasing_limit, reference.aliasing));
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
    if (imd.below_floor)
        return;
    imd.limit = raisedLimit (imd.limit, referenceFigure (reference.limit, reference.imd));
    imd.detected = imd.detected && imd.imd > imd.limit;
    dropAtOrBelow (imd.sides, floorAbove (reference.sides));
}

} // namespace kelvo
