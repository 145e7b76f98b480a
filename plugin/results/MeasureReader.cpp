#include "MeasureReader.h"

#include "Decibels.h"
#include "DetectionFloor.h"
#include "DocumentGuard.h"
#include "JsonValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::ui
{

using detail::flags;
using detail::gapsAtOrBelow;
using detail::gapsWhereNotMeasured;
using detail::has;
using detail::integer;
using detail::integerOrNone;
using detail::number;
using detail::text;
using detail::vec;

namespace
{
    // A Hammerstein limit far below the reference floor (which sits at -200 dB) says
    // nothing, so anything at or below -250 there is no limit.
    constexpr double kNoHammerLimit = -250.0;

    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

    Series series (const juce::var& group, const char* xKey, const char* yKey)
    {
        return { vec (group[xKey]), vec (group[yKey]) };
    }

    void readHead (const juce::var& doc, ChainResult& r)
    {
        r.plugin = text (doc, "plugin");
        r.fs = number (doc, "fs");
        r.block = integer (doc, "block");
        r.level = number (doc, "level", -12.0);
        r.measured_at = text (doc, "measured_at");
        r.channel = text (doc, "channel", "L");
    }

    void readSweep (const juce::var& sweep, ChainResult& r)
    {
        r.magnitude = series (sweep, "freqs", "mag_db");
        r.phaseResponse = series (sweep, "freqs", "phase_deg");
        r.latency_measured = number (sweep, "latency_measured");
        r.latency_reported = integer (sweep, "latency_reported");
    }

    /** One list per order, each with `toGaps` applied. */
    template <typename ToGaps>
    std::vector<std::vector<double>> byOrder (const juce::var& orders, ToGaps toGaps)
    {
        std::vector<std::vector<double>> lists;
        if (auto* elements = orders.getArray())
            for (const auto& order : *elements)
            {
                lists.push_back (vec (order));
                toGaps (lists.back());
            }
        return lists;
    }

    void readHammer (const juce::var& hammer, ChainResult& r)
    {
        r.hammerFreqs = vec (hammer["freqs"]);
        r.hammer_db = byOrder (hammer["hammer_db"], gapsWhereNotMeasured);
        r.hammer_limit_db = byOrder (hammer["hammer_limit_db"],
                                     [] (std::vector<double>& limits) { gapsAtOrBelow (limits, kNoHammerLimit); });
        // A response with output has a linear kernel somewhere; one without has no point at all.
        size_t points = 0, gaps = 0;
        for (const auto& order : r.hammer_db)
        {
            points += order.size();
            gaps += (size_t) std::count_if (order.begin(), order.end(), [] (double v) { return std::isnan (v); });
        }
        r.hammerBelowFloor = points > 0 && gaps == points;
        if (has (hammer, "hammer_range_db"))
            r.hammer_range_db = number (hammer, "hammer_range_db");
    }

    /** A value below its detection limit is drawn as a gap: each point of `values` whose
        flag is not set (or missing) becomes NaN, for the first `points` points. */
    void gapsWhereUndetected (std::vector<double>& values, const std::vector<bool>& detected, size_t points)
    {
        for (size_t i = 0; i < points && i < values.size(); ++i)
            if (! (i < detected.size() && detected[i]))
                values[i] = kGap;
    }

    void readThdCurve (const juce::var& curve, ChainResult& r)
    {
        r.thdFreqs = vec (curve["freqs"]);
        r.thd_db = vec (curve["thd_db"]);
        r.aliasing_db = vec (curve["aliasing_db"]);
        r.thd_limit_db = vec (curve["thd_limit_db"]);
        r.aliasing_limit_db = vec (curve["aliasing_limit_db"]);

        gapsWhereNotMeasured (r.thd_limit_db);
        gapsWhereNotMeasured (r.aliasing_limit_db);

        // Every tone measured has an aliasing limit; the tool leaves it out only where the
        // tone's fundamental lay below the detection floor.
        r.thdBelowFloor.assign (r.thdFreqs.size(), false);
        for (size_t i = 0; i < r.thdFreqs.size() && i < r.aliasing_limit_db.size(); ++i)
            r.thdBelowFloor[i] = std::isnan (r.aliasing_limit_db[i]);
        gapsWhereUndetected (r.thd_db, flags (curve["thd_detected"]), r.thdFreqs.size());
        gapsWhereUndetected (r.aliasing_db, flags (curve["aliasing_detected"]), r.thdFreqs.size());
    }

    ToneRow toneRow (const juce::var& tone)
    {
        ToneRow row;
        row.freq = number (tone, "freq");
        row.gain_db = number (tone, "gain_db");
        // The tool writes such a tone as silence; an earlier document holds a near null's
        // rounding there, which the same floor reads as none.
        row.belowFloor = levelBelowFloor (row.gain_db);
        row.thd_f_db = number (tone, "thd_f_db");
        row.aliasing_db = number (tone, "aliasing_db");
        row.thd_limit_db = number (tone, "thd_limit_db");
        row.aliasing_limit_db = number (tone, "aliasing_limit_db");
        row.thd_detected = (bool) tone["thd_detected"];
        row.aliasing_detected = (bool) tone["aliasing_detected"];
        row.harmonics_in_band = integer (tone, "harmonics_in_band");
        row.spec = series (tone, "spec_f", "spec_db");
        row.method_floor_db = number (tone, "method_floor_db", kSilentPowerDb);

        if (auto* products = tone["products"].getArray())
            for (const auto& p : *products)
                row.products.push_back ({ integer (p, "n"), number (p, "f"), number (p, "db"), (bool) p["alias"] });
        return row;
    }

    void readTones (const juce::var& tones, ChainResult& r)
    {
        r.tones.clear();
        if (auto* elements = tones.getArray())
            for (const auto& tone : *elements)
                r.tones.push_back (toneRow (tone));
    }

    void readImd (const juce::var& imd, const juce::var& curve, ChainResult& r)
    {
        auto& d = r.imd;
        d.f1 = number (imd, "f1");
        d.f2 = number (imd, "f2");
        d.level = number (imd, "level");
        d.db = number (imd, "db");
        d.limit_db = number (imd, "limit_db");
        d.detected = (bool) imd["detected"];

        d.sides.clear();
        if (auto* sides = imd["sides"].getArray())
            for (const auto& s : *sides)
                d.sides.push_back ({ integer (s, "n"), number (s, "f"), number (s, "db") });

        d.spec = series (imd, "spec_f", "spec_db");
        d.zoom = series (imd, "zoom_f", "zoom_db");
        // Every measurement has a limit; the tool leaves it out only where the carrier lay below
        // the detection floor.
        d.belowFloor = std::isnan (d.limit_db);
        auto& levels = d.levelCurve;
        levels = { vec (curve["levels"]), vec (curve["db"]), vec (curve["limit_db"]), flags (curve["detected"]), {} };
        gapsWhereNotMeasured (levels.db);
        gapsWhereNotMeasured (levels.limit_db);
        for (double limit : levels.limit_db)
            levels.belowFloor.push_back (std::isnan (limit));
        d.valid = true;
    }

    void readDynamics (const juce::var& curve, const juce::var& timing, ChainResult& r)
    {
        auto& d = r.dyn;
        d.in = vec (curve["in"]);
        d.out = vec (curve["out"]);
        gapsWhereNotMeasured (d.out); // no output at that input
        d.compresses = (bool) curve["compresses"];
        d.knee_db = number (curve, "knee_db");
        d.ratio = number (curve, "ratio");
        // Earlier documents wrote a ratio they could not determine as 0; no ratio is ever that.
        if (d.ratio <= 0)
            d.ratio = kGap;
        d.makeup_db = number (curve, "makeup_db");

        // Without "timing" every one of these reads as 0 or empty.
        d.t = vec (timing["t"]);
        d.gr_db = vec (timing["gr_db"]);
        gapsWhereNotMeasured (d.gr_db); // no output in that window
        d.low = number (timing, "low");
        d.high = number (timing, "high");
        d.t_up = number (timing, "t_up");
        d.t_down = number (timing, "t_down");
        d.attack_ms = number (timing, "attack_ms");
        d.release_ms = number (timing, "release_ms");
        d.attack1090_ms = number (timing, "attack1090_ms");
        d.release1090_ms = number (timing, "release1090_ms");
        d.resolution_ms = number (timing, "resolution_ms", kGap);
        d.valid = ! d.in.empty();
    }

    void readScope (const juce::var& scope, ChainResult& r)
    {
        static const char* const kWaves[] = { "sine", "square", "saw", "triangle" };

        r.scopeLatency = integerOrNone (scope, "latency");
        if (auto* freqs = scope["freqs"].getArray())
        {
            // A test frequency the document does not reach keeps what the record held.
            for (size_t i = 0; i < r.scope.size() && (int) i < freqs->size(); ++i)
                for (size_t w = 0; w < r.scope[i].size(); ++w)
                {
                    const auto& wave = freqs->getReference ((int) i)[kWaves[w]];
                    r.scope[i][w] = { vec (wave["in"]), vec (wave["out"]), integer (wave, "period") };
                }
        }
        r.hasScope = true;
    }

    Decay decay (const juce::var& object)
    {
        return { number (object, "band"), number (object, "rt60"), integer (object, "rt_from"),
                 vec (object["t"]), vec (object["edc_db"]) };
    }

    void readIr (const juce::var& ir, ChainResult& r)
    {
        auto& d = r.ir;
        d.length = number (ir, "length");
        d.trunc = number (ir, "trunc");
        d.env_t = vec (ir["env_t"]);
        d.env_db = vec (ir["env_db"]);
        d.broad = decay (ir["broad"]);

        d.bands.clear();
        if (auto* bands = ir["bands"].getArray())
            for (const auto& band : *bands)
                d.bands.push_back (decay (band));
        d.valid = true;
    }

    void readSweep2D (const juce::var& grid, ChainResult& r)
    {
        auto& d = r.sweep2d;
        d.cols = integer (grid, "cols");
        d.rows = integer (grid, "rows");
        d.f0 = number (grid, "f0");
        d.f1 = number (grid, "f1");
        d.seconds = number (grid, "seconds");
        d.sweep_f = vec (grid["sweep_f"]);

        d.db.clear();
        if (auto* cells = grid["db"].getArray())
        {
            d.db.reserve ((size_t) cells->size());
            for (const auto& cell : *cells)
                d.db.push_back ((float) (int) cell); // whole dB; a fraction is cut toward zero
        }

        // The view indexes the cells by column and row, so their product must be the count
        // exactly; computed in 64 bits, as two 32-bit sizes from a broken file can overflow.
        const int64_t cells = (int64_t) d.cols * (int64_t) d.rows;
        d.valid = d.cols > 0 && d.rows > 0 && cells == (int64_t) d.db.size();
        // Levels relative to the largest cell: a grid with no cell apart from the others shows
        // nothing. The tool writes an output below the detection floor as silence everywhere
        // (earlier documents, and a silent device, as 0 dB everywhere).
        d.belowFloor = d.valid && std::all_of (d.db.begin(), d.db.end(), [&] (float v) { return v == d.db.front(); });
    }

    void readPerfCurve (const juce::var& curve, ChainResult& r)
    {
        auto& d = r.perfCurve;
        d.blocks = vec (curve["blocks"]);
        d.p50_pct = vec (curve["p50_pct"]);
        d.p99_pct = vec (curve["p99_pct"]);
        d.max_pct = vec (curve["max_pct"]);
        d.valid = true;
    }
}

bool parseMeasure (const juce::String& json, ChainResult& into)
{
    const auto doc = parseDocumentObject (json);
    if (doc.getDynamicObject() == nullptr)
        return false;

    readHead (doc, into);
    if (has (doc, "sweep"))
        readSweep (doc["sweep"], into);
    if (has (doc, "hammer"))
        readHammer (doc["hammer"], into);
    if (has (doc, "thd_curve"))
        readThdCurve (doc["thd_curve"], into);
    if (has (doc, "tones"))
        readTones (doc["tones"], into);
    if (has (doc, "imd"))
        readImd (doc["imd"], doc["imd_curve"], into);
    if (has (doc, "static"))
        readDynamics (doc["static"], doc["timing"], into);
    if (has (doc, "scope"))
        readScope (doc["scope"], into);
    if (has (doc, "ir"))
        readIr (doc["ir"], into);
    if (has (doc, "sweep2d"))
        readSweep2D (doc["sweep2d"], into);

    into.diff = (bool) doc["diff"];
    into.lat_a = integerOrNone (doc, "lat_a");
    into.lat_b = integerOrNone (doc, "lat_b");

    if (has (doc, "perf_curve"))
        readPerfCurve (doc["perf_curve"], into);

    into.hasSweep = ! into.magnitude.x.empty();
    return true;
}

} // namespace kelvo::ui
