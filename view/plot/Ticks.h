#pragma once

#include <array>
#include <vector>

/** Where grid lines and axis labels go. Pure functions: no canvas. */
namespace kelvo::ui
{

/** The 28 grid frequencies of a log-frequency plot, Hz. */
inline constexpr std::array<double, 28> kGridF {
    20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900,
    1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000
};

/** A labelled frequency of a log-frequency plot and its text. */
struct FrequencyLabel
{
    double f;         // Hz
    const char* text;
};

inline constexpr std::array<FrequencyLabel, 8> kLabF { {
    { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
    { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }
} };

/** Whether the grid line at frequency f is a major one (50, 100, 200, 500, 1k, 2k, 5k, 10k). */
bool isMajorGridFrequency (double f);

/** A grid whose lines would be denser than this draws nothing for that axis. */
inline constexpr int kMaxGridLines = 1000;

/** The values of a linear axis's grid from lo up: lo, lo + step, lo + 2 step, ... while the
    value is at most hi + 1e-9 (so lo and, when it lies on the grid, hi are included). Empty
    when lo, hi or the step is not finite, the step is not positive, or there would be more
    than kMaxGridLines values: such a grid is not drawn rather than looped over for ever. The
    1e-9 of slack is absolute, so a grid of steps far below it (1e-300) is such a grid. */
std::vector<double> gridValues (double lo, double hi, double step);

/** The tick values of a linear axis from lo to hi on multiples of step counted from
    origin: the first is ceil((lo - origin) / step - 1e-9) * step + origin, then every step
    while at most hi + 1e-9. Empty under the same conditions as gridValues (and for a
    non-finite origin). */
std::vector<double> axisTicks (double lo, double hi, double step, double origin);

/** The most decimals an axis label is given to be read exactly. */
inline constexpr int kMaxLabelDecimals = 4;

/** The fewest decimals that write every value origin + k * step exactly: the smallest d up to
    kMaxLabelDecimals for which step and origin are both whole numbers of 10^-d (to a relative
    1e-9, so that 0.1 counts as one tenth). -1 when even kMaxLabelDecimals do not (a step of
    1/3), or the step or origin is not finite. */
int exactDecimals (double step, double origin = 0);

/** The decimals of a label format raised to what the axis's step needs: a format that writes
    its values exactly keeps its decimals (one decimal on a 0.5 s axis: 0.5, 1.0), one that
    would round them gets more (two on a 0.25 s axis: 0.25, 0.50, so that no label reads 0.3
    for 0.25). A step no kMaxLabelDecimals write exactly keeps `decimals`. */
int labelDecimalsAtLeast (int decimals, double step, double origin = 0);

/** Decimals of a linear axis's y labels for its step counted from `origin` (the axis's
    bottom): 0 for a whole step, 1 when ten steps are whole, 2 otherwise, raised to what the
    step needs (labelDecimalsAtLeast: 3 for 0.125 or 0.002). */
int labelDecimals (double step, double origin = 0);

} // namespace kelvo::ui
