#pragma once

#include "SweepResult.h"
#include "SweepSpectra.h"

#include <vector>

namespace kelvo
{

/** How far below the strongest kernel of orders 2 and up at a frequency the others are
    shown: weaker points are blanked, and the measurement document says this range. */
inline constexpr double kHammerRangeDb = 40.0;

/** Masks the Hammerstein kernels of `kernels` against those the same sweep found on the
    identity reference: for orders 2 up to the lower of the two `hammer_orders`, a kernel
    point counts only when it lies more than 6 dB above the reference's (a reference point
    that is missing, not finite or quieter counts as kLowestShownDb, Decibels.h); the others
    become NaN, and the display limit rises to that level where it is set. */
void maskHammersteinByReference (SweepResult& kernels, const SweepResult& reference);

namespace detail
{

/** Fills the Hammerstein fields of `result` (whose `freqs` grid is set) from the linear
    response and the harmonic windows of orders 2 ... separatedOrders of one sweep.

    A Hammerstein model is a sum of branches, branch n a power x^n followed by a filter G_n.
    Driven by a sine, x^m makes harmonics m, m - 2, ... down to 1 or 2, so the measured
    harmonic response h_n is the sum over m >= n of the same parity of
    c(n, m) G_m, c(n, m) = (-1)^((m - n)/2) binom(m, (m - n)/2) (2i)^(1 - m); the kernels
    follow by back-substitution from the highest order down. Up to order 5 are computed
    (hammer_orders = min(separatedOrders, 5)), each only up to 0.45 fs n/(n + 1), order 1 up
    to 0.225 fs, and only from where the band's bottom `lowHz` still lies an octave below
    f / orders, up to f1. Kernels of order n >= 2 are given per unit amplitude (divided by
    amplitude^(n-1)); those more than kHammerRangeDb (40 dB) below the strongest of them at a
    frequency are blanked, and hammer_limit_db holds that limit (kNoLimitDb, Decibels.h,
    where no order is left to set one). Points not computed are NaN, and so are those of
    order 1 that lie below the detection floor (DetectionFloor.h), and every point of
    a kernel whose mean energy over the points it was computed at lies below that floor of a
    unit gain (the kernel taken before the division by amplitude^(n-1): the branch's output
    relative to the drive), unless not `judged`: the kernels of the identity reference are the
    method's own level, read whatever it is, as every detection limit is. hammer_below_floor
    says when every kernel computed lay below the floor. */
void hammersteinKernels (const SpectrumBins& linear, const std::vector<HarmonicWindow>& windows, int separatedOrders,
                         double amplitude, double lowHz, double f1, double fs, bool judged, SweepResult& result);

} // namespace detail
} // namespace kelvo
