#pragma once

#include <vector>

namespace kelvo::detail
{

/** The mean power per bin of the noise in `binPowers`, the powers of bins that hold noise
    alone: the median divided by ln 2. Such a bin's power is exponentially distributed, whose
    median is its mean times ln 2, and unlike the mean the median ignores the stray spurs
    among the bins. Of an even count the upper of the two middle values is taken; 0 with no
    bins. */
double noiseFloor (std::vector<double> binPowers);

} // namespace kelvo::detail
