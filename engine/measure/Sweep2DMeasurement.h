#pragma once

#include "Device.h"
#include "MemoryNeed.h"

#include <cstdint>
#include <vector>

/** A spectrogram of a device's response to an exponential sweep: time across, log-frequency
    up. The sweep itself draws one rising line; harmonics draw lines at whole multiples of it,
    aliased harmonics lines folded back from half the sample rate, and noise a haze. */
namespace kelvo
{

/** A time x log-frequency grid of levels. */
struct Sweep2D
{
    int32_t cols = 0;            // time columns
    int32_t rows = 0;            // frequency rows
    double f0 = 20.0;            // bottom edge of row 0, Hz
    double f1 = 0.0;             // top edge of the last row: half the sample rate, Hz
    double seconds = 0.0;        // duration of the sweep that was played, s
    std::vector<double> sweep_f; // the sweep's instantaneous frequency at the centre of each column, Hz
    std::vector<float> db;       // rows x cols cells, row by row, row 0 lowest: cell (r, c) is
                                 // db[r * cols + c]; dB relative to the largest cell, at least -300
    bool below_floor = false;    // the output lay below the detection floor of the sweep (a silent
                                 // device's too): every cell is -300, nothing to show
};

/** Plays an exponential sweep from 20 Hz to 20 kHz lasting about `seconds` at `levelDb` dBFS
    (no fades) through `device` in blocks of `blockSize`, and cuts channel 0 of the output
    into `cols` Hann-windowed frames of 4096 samples, one centred on each column's time. Row
    r spans ln 20 + r s / rows ... ln 20 + (r + 1) s / rows, s = ln(fs / 2) - ln 20; a cell
    holds the strongest bin that falls into it. A row that no bin reaches repeats the row
    below it; rows below the lowest bin stay at -300 dB. An output below the detection floor
    of the sweep (DetectionFloor.h), a silent device's included, gives a grid of -300 dB in
    every cell: nothing to show. One FFT per column; non-positive `cols` or `rows`
    give an empty grid without running the device. */
Sweep2D measureSweep2D (Device& device, double fs, double levelDb, double seconds, int cols, int rows, int blockSize);

/** What measureSweep2D() with these arguments needs (MemoryNeed.h): the sweep with its fades,
    the device's output on two channels, and the grid. The level does not matter. */
MemoryNeed sweep2dMemoryNeed (double fs, double seconds, int cols, int rows, int blockSize);

} // namespace kelvo
