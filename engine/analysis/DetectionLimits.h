#pragma once

#include "ImdResult.h"
#include "ToneAnalysis.h"

/** What the method itself shows on the identity: every distortion figure of a device counts
    only where it stands clear of the same measurement on the identity reference. The float
    path alone leaves products near -184 dB below a tone; without the reference they would
    read as distortion of a perfect device. */
namespace kelvo
{

/** The margin above the reference's figures, in dB and as the amplitude ratio 10^(6/20). */
constexpr double kReferenceMarginDb = 6.0;
constexpr double kReferenceMargin = 1.9952623149688795;

/** Raises the THD and aliasing limits of `tone` to the reference's limit or measured figure
    (the larger) plus 6 dB, where that is higher; a detection stands only above the new
    limit. A tone whose fundamental lies below the detection floor (its below_floor) keeps its
    undetermined limits; any limit that is not a number stays so, and of the reference's two
    figures one that is not a number is left out (neither: no raise). */
void limitByReference (ToneResult& tone, const ToneResult& reference);

/** Drops the products of `tone` at or below the method floor, the strongest product of the
    reference plus 6 dB (-294 dB when the reference has none), keeping the order of the
    others, and stores the floor in `method_floor_db`. */
void applyMethodFloor (ToneResult& tone, const ToneResult& reference);

/** Raises the limit of `imd` to the reference's limit or measured ratio (the larger) plus
    6 dB, keeps a detection only above it, and drops the sidebands at or below the strongest
    sideband of the reference plus 6 dB (-294 dB when it has none). A measurement whose carrier
    lies below the detection floor (its below_floor) keeps its undetermined limit; NaNs count
    as for a tone. */
void limitByReference (ImdResult& imd, const ImdResult& reference);

} // namespace kelvo
