/*
 * Estimates the noise floor as the median bin power divided by ln 2, using a partial sort.
 */
#include "NoiseFloor.h"

#include "MathConstants.h"

#include <algorithm>
#include <cstddef>

namespace kelvo::detail
{

double noiseFloor (std::vector<double> binPowers)
{
    if (binPowers.empty())
        return 0.0;
    // With four powers, index 2 is taken: the upper of the two middle values.
    const auto middle = binPowers.begin() + (std::ptrdiff_t) (binPowers.size() / 2);
    std::nth_element (binPowers.begin(), middle, binPowers.end());
    return *middle / kLn2;
}

} // namespace kelvo::detail
