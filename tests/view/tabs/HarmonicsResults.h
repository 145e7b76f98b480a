#pragma once

#include "ToolDocuments.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** Results for the tests of the harmonics, aliasing, 2-D sweep and Hammerstein views: made up
    from functions, or measured by the built KelvoCli during the run and read as the plug-in
    reads them. */
namespace kelvo::test
{

inline constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

/** The i-th value of a list, or `otherwise` past its end. */
inline double valueOr (const std::vector<double>& values, size_t i, double otherwise)
{
    return i < values.size() ? values[i] : otherwise;
}

/** n log-spaced frequencies from f0 to f1 (n >= 2). */
inline std::vector<double> logFrequencies (int n, double f0 = 20, double f1 = 20000)
{
    std::vector<double> f;
    for (int i = 0; i < n; ++i)
        f.push_back (f0 * std::pow (f1 / f0, i / (double) (n - 1)));
    return f;
}

/** A result with a THD curve at 32 frequencies: THD and aliasing from functions of frequency
    (NaN for a point below the limit), limits constant. */
inline std::shared_ptr<ui::ChainResult> madeThdCurve (const std::function<double (double)>& thd,
                                                      const std::function<double (double)>& aliasing,
                                                      double thdLimit = -160, double aliasingLimit = -150)
{
    auto r = std::make_shared<ui::ChainResult>();
    r->fs = 48000;
    r->level = -12;
    r->thdFreqs = logFrequencies (32);
    for (double f : r->thdFreqs)
    {
        r->thd_db.push_back (thd (f));
        r->aliasing_db.push_back (aliasing (f));
        r->thd_limit_db.push_back (thdLimit);
        r->aliasing_limit_db.push_back (aliasingLimit);
    }
    return r;
}

/** A tone row at `freq` with a flat spectrum at `floorDb` (0 dB at the tone) from 20 Hz to
    24 kHz, and the given products. */
inline ui::ToneRow madeTone (double freq, double floorDb, std::vector<ui::Product> products)
{
    ui::ToneRow t;
    t.freq = freq;
    t.thd_f_db = -40;
    t.aliasing_db = -60;
    t.thd_limit_db = -170;
    t.aliasing_limit_db = -150;
    t.thd_detected = true;
    t.aliasing_detected = true;
    t.harmonics_in_band = 3;
    t.method_floor_db = -300;
    t.spec.x = logFrequencies (400, 20, 24000);
    for (double f : t.spec.x)
        t.spec.y.push_back (std::abs (std::log (f / freq)) < 0.01 ? 0.0 : floorDb);
    t.products = std::move (products);
    return t;
}

/** A result with the four tones of the tool (100 Hz, 1, 5, 10 kHz), each from madeTone. */
inline std::shared_ptr<ui::ChainResult> madeTones (double floorDb, const std::vector<ui::Product>& products)
{
    auto r = std::make_shared<ui::ChainResult>();
    for (double f : { 100.0, 1000.0, 5000.0, 10000.0 })
        r->tones.push_back (madeTone (f, floorDb, products));
    return r;
}

/** A result with a valid 2-D sweep of cols x rows cells from 20 Hz to 24 kHz over `seconds`,
    each cell from a function of its row and column. */
inline std::shared_ptr<ui::ChainResult> madeSweep2D (int cols, int rows, double seconds,
                                                     const std::function<float (int, int)>& cell)
{
    auto r = std::make_shared<ui::ChainResult>();
    auto& d = r->sweep2d;
    d.cols = cols;
    d.rows = rows;
    d.f0 = 20;
    d.f1 = 24000;
    d.seconds = seconds;
    d.sweep_f = logFrequencies (std::max (cols, 2), 20, 24000);
    d.sweep_f.resize ((size_t) cols);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            d.db.push_back (cell (row, col));
    d.valid = true;
    return r;
}

/** A result with Hammerstein orders over 100 frequencies, each order from a function of
    its number (1, 2, ...) and the frequency; limits constant. */
inline std::shared_ptr<ui::ChainResult> madeHammer (int orders, const std::function<double (int, double)>& db,
                                                    double limit = -120)
{
    auto r = std::make_shared<ui::ChainResult>();
    r->hammerFreqs = logFrequencies (100);
    for (int n = 1; n <= orders; ++n)
    {
        r->hammer_db.emplace_back();
        r->hammer_limit_db.emplace_back();
        for (double f : r->hammerFreqs)
        {
            r->hammer_db.back().push_back (db (n, f));
            r->hammer_limit_db.back().push_back (limit);
        }
    }
    return r;
}

/** `KelvoCli measure <args>` read as the plug-in reads it (toolResult); null (with a test
    failure) when the tool fails or the document does not read. */
inline std::shared_ptr<const ui::ChainResult> measuredDocument (std::vector<std::string> args)
{
    args.insert (args.begin(), "measure");
    return toolResult (std::move (args));
}

} // namespace kelvo::test
