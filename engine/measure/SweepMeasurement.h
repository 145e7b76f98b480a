#pragma once

#include "Device.h"
#include "MemoryNeed.h"
#include "SweepResult.h"

#include <cstddef>
#include <utility>

namespace kelvo
{

/** Measures `device` with one exponential sweep of level `levelDb` (dBFS, peak) and
    deconvolves channel 0 of its output into an impulse response.

    The sweep spends `secondsF0F1` between f0 and f1 and is extended one octave below the
    band (or below lowExtendHz, when that is positive and below f0) and up to
    min(0.47 fs, 1.5 f1), with fades outside the band, so that the band itself is measured at
    full level. `tailSeconds` of silence follow it; that much of the response after the
    latency is analysed. Harmonic orders 2 ... maxHarmonic are separated in time (fewer when
    their windows would become shorter than 2 ms); maxHarmonic below 1 counts as 1.

    The whole response (and so its impulse response) lies below the detection floor
    (DetectionFloor.h) when its energy around the latency, over the span the linear response is
    read from, lies more than 120 dB below what a device of unit gain leaves there
    (unitResponseEnergy()): it then has no latency, and no level, phase, distortion or kernel
    anywhere. Otherwise each grid point is read unless the response's magnitude there lies
    below the floor, and each Hammerstein kernel unless its energy over the grid does.

    The work grows with the sweep: its transforms are nfft long (2^19 for 4 s at 48 kHz,
    2^21 for the 21 s Hammerstein sweep). The device is driven on the calling thread; the
    transforms of the pure sweep and its ideal harmonics run meanwhile on up to
    detail::threadLimit() - 1 helper threads, with the same results on any number of them,
    each in a work area of nfft samples, of which only as many are made as the memory they
    cost allows (one at the highest sample rates). Of each window only the bins the grid is
    read at are kept. */
SweepResult measureSweep (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                          double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz);

/** measureSweep() of `device` and of `reference` with the same arguments, as one piece of
    work: what depends on the sweep alone is computed once for both. `device` is driven on the
    calling thread and `reference` on a helper thread at the same time, so the two must share
    no state. The results are those of the two separate calls, device first, but for their
    impulse responses, which are not kept (empty): each is recorded in a work area, which
    serves the sweep's own work once its windows are cut. And the
    reference's Hammerstein kernels are not judged against the detection floor: they are the
    method's own level, which the device's kernels must stand clear of
    (maskHammersteinByReference()), read whatever it is, as every detection limit is. */
std::pair<SweepResult, SweepResult> measureSweepAndReference (Device& device, Device& reference, double fs,
                                                              double levelDb, double f0, double f1,
                                                              double secondsF0F1, double tailSeconds,
                                                              int maxHarmonic, int blockSize, double lowExtendHz);

/** measureSweep() up to the impulse response: the same `impulse_response`, `latency_measured`,
    `latency_reported` and `response_below_floor`, and nothing else (no spectra, grid or kernels), for a caller that
    wants only the response: the harmonics' spectra and the linear window's, which for a long
    tail cost several times the response itself, are never made. */
SweepResult measureSweepResponse (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                                  double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz);

/** The energy of the impulse response a device of unit gain leaves with these arguments (the
    sum of its squared samples): the drive a response is judged against by the detection floor
    (DetectionFloor.h). The deconvolved sweep is a pulse whose spectrum is the sweep's fade
    envelope over the band it sweeps, so its energy is about 2 (top - bottom) / fs, the band
    being the one swept at full level. */
double unitResponseEnergy (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                           double lowExtendHz);

/** What measureSweep() with these arguments needs (MemoryNeed.h), with `devices` 1, or 2 for
    measureSweepAndReference(). The level does not matter. Parallel work counts every thread
    (detail::threadLimit()) holding a work area at once. */
MemoryNeed sweepMemoryNeed (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                            int blockSize, double lowExtendHz, int devices);

/** What measureSweepResponse() needs, its returned response (sweepResponseLength() samples)
    included. */
MemoryNeed sweepResponseMemoryNeed (double fs, double f0, double f1, double secondsF0F1, double tailSeconds,
                                    int maxHarmonic, int blockSize, double lowExtendHz);

/** The length of the impulse response these arguments give: the deconvolution's nfft. */
size_t sweepResponseLength (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                            double lowExtendHz);

} // namespace kelvo
