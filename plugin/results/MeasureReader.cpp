#include "MeasureReader.h"

#include "Decibels.h"
#include "DetectionFloor.h"
#include "DocumentGuard.h"
#include "DocumentKeys.h"
#include "JsonValues.h"
#include "NotMeasured.h"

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

namespace keys = kelvo::doc;

namespace
{
    constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

    /** What a document's format number decides about reading it. */
    struct Format
    {
        /** The document says itself which readings lay below the detection floor
            (keys::kBelowFloor); an older one leaves that to the rules of `unnumbered`. */
        bool saysBelowFloor = true;
    };

    /*  Documents written before the format number (format 1) do not say which readings lay
        below the detection floor, nor always what they could not determine. Their reader
        infers it from what the tool wrote, as it always has; these rules read only such
        documents, and each says what it relies on. */
    namespace unnumbered
    {
        /** A tone whose gain lies below the floor: the tool wrote such a tone as silence, an
            earlier tool a near null's rounding, which the same floor reads as none. */
        bool toneBelowFloor (double gainDb) { return levelBelowFloor (gainDb); }

        /** Every measurement has a detection limit: the tool left it out (null, or -999 in a
            list) only where the carrier or the fundamental lay below the floor. */
        bool limitLeftOut (double limitDb) { return std::isnan (limitDb); }

        /** A Hammerstein limit closer to the limit that holds nothing back (kNoLimitDb) than
            to the reference floor the tool masks by (kLowestShownDb) says nothing: anything
            at or below halfway between them is no limit. */
        constexpr double kNoHammerLimit = (kLowestShownDb + kNoLimitDb) / 2.0;

        /** A response with output has a linear kernel somewhere; one below the floor has no
            point at all. */
        bool kernelsBelowFloor (const std::vector<std::vector<double>>& orders)
        {
            size_t points = 0, gaps = 0;
            for (const auto& order : orders)
            {
                points += order.size();
                gaps += (size_t) std::count_if (order.begin(), order.end(), [] (double v) { return std::isnan (v); });
            }
            return points > 0 && gaps == points;
        }

        /** Levels relative to the largest cell: a grid with no cell apart from the others shows
            nothing. The tool wrote an output below the floor as silence everywhere, an earlier
            one (and a silent device) as 0 dB everywhere. */
        bool gridBelowFloor (const std::vector<float>& cells)
        {
            return std::all_of (cells.begin(), cells.end(), [&] (float v) { return v == cells.front(); });
        }

        /** A point whose level the tool left out had no output there. */
        std::vector<bool> pointsLeftOut (const std::vector<double>& values)
        {
            std::vector<bool> out;
            out.reserve (values.size());
            for (double v : values)
                out.push_back (notMeasured (v));
            return out;
        }

        /** The linear response: one without a measured latency had no output at all, and a
            point whose level the tool left out none there. */
        std::vector<bool> responseLeftOut (const std::vector<double>& magnitude, double latencyMeasured)
        {
            auto out = pointsLeftOut (magnitude);
            if (std::isnan (latencyMeasured))
                std::fill (out.begin(), out.end(), true);
            return out;
        }

        /** An impulse response whose broadband decay starts below kLowestDecayShownDb, where
            the IR tab's plot ends: a decay of anything starts at 0 dB, the tool's decay of
            silence at its energy floor (kSilentPowerDb). */
        bool decayBelowFloor (const Decay& broad)
        {
            return ! broad.edc_db.empty() && ! (broad.edc_db.front() >= kLowestDecayShownDb);
        }

        /** A ratio written as 0: the tool could not determine it (no ratio is ever 0). */
        double ratio (double value) { return value <= 0 ? kGap : value; }

        /** A time written as -1 (any negative one): not found. */
        double time (double value) { return value < 0 ? kGap : value; }
    }

    Series series (const juce::var& group, const char* xKey, const char* yKey)
    {
        return { vec (group[xKey]), vec (group[yKey]) };
    }

    void readHead (const juce::var& document, ChainResult& r)
    {
        r.plugin = text (document, keys::head::kPlugin);
        r.fs = number (document, keys::head::kFs);
        r.block = integer (document, keys::measure::kBlock);
        r.level = number (document, keys::measure::kLevel, -12.0);
        r.measured_at = text (document, keys::head::kMeasuredAt);
        r.channel = text (document, keys::measure::kChannel, "L");
    }

    void readSweep (const juce::var& sweep, Format format, ChainResult& r)
    {
        namespace k = keys::sweep;
        r.magnitude = series (sweep, k::kFreqs, k::kMagDb);
        r.phaseResponse = series (sweep, k::kFreqs, k::kPhaseDeg);
        r.latency_measured = number (sweep, k::kLatencyMeasured);
        r.latency_reported = integer (sweep, k::kLatencyReported);
        r.magnitudeBelowFloor = format.saysBelowFloor ? flags (sweep[k::kBelowFloor])
                                                      : unnumbered::responseLeftOut (r.magnitude.y, r.latency_measured);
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

    void readHammer (const juce::var& hammer, Format format, ChainResult& r)
    {
        namespace k = keys::hammer;
        r.hammerFreqs = vec (hammer[k::kFreqs]);
        r.hammer_db = byOrder (hammer[k::kHammerDb], gapsWhereNotMeasured);
        if (format.saysBelowFloor)
        {
            r.hammer_limit_db = byOrder (hammer[k::kHammerLimitDb], gapsWhereNotMeasured);
            r.hammerBelowFloor = (bool) hammer[k::kBelowFloor];
        }
        else
        {
            r.hammer_limit_db = byOrder (hammer[k::kHammerLimitDb], [] (std::vector<double>& limits)
                                         { gapsAtOrBelow (limits, unnumbered::kNoHammerLimit); });
            r.hammerBelowFloor = unnumbered::kernelsBelowFloor (r.hammer_db);
        }
        if (has (hammer, k::kHammerRangeDb))
            r.hammer_range_db = number (hammer, k::kHammerRangeDb);
    }

    /** A value below its detection limit is drawn as a gap: each point of `values` whose
        flag is not set (or missing) becomes NaN, for the first `points` points. */
    void gapsWhereUndetected (std::vector<double>& values, const std::vector<bool>& detected, size_t points)
    {
        for (size_t i = 0; i < points && i < values.size(); ++i)
            if (! (i < detected.size() && detected[i]))
                values[i] = kGap;
    }

    void readThdCurve (const juce::var& curve, Format format, ChainResult& r)
    {
        namespace k = keys::thdCurve;
        r.thdFreqs = vec (curve[k::kFreqs]);
        r.thd_db = vec (curve[k::kThdDb]);
        r.aliasing_db = vec (curve[k::kAliasingDb]);
        r.thd_limit_db = vec (curve[k::kThdLimitDb]);
        r.aliasing_limit_db = vec (curve[k::kAliasingLimitDb]);

        gapsWhereNotMeasured (r.thd_limit_db);
        gapsWhereNotMeasured (r.aliasing_limit_db);

        // One flag per frequency, none beyond them.
        r.thdBelowFloor.assign (r.thdFreqs.size(), false);
        const auto said = flags (curve[k::kBelowFloor]);
        for (size_t i = 0; i < r.thdFreqs.size(); ++i)
            r.thdBelowFloor[i] = format.saysBelowFloor ? i < said.size() && said[i]
                                                       : i < r.aliasing_limit_db.size()
                                                             && unnumbered::limitLeftOut (r.aliasing_limit_db[i]);
        gapsWhereUndetected (r.thd_db, flags (curve[k::kThdDetected]), r.thdFreqs.size());
        gapsWhereUndetected (r.aliasing_db, flags (curve[k::kAliasingDetected]), r.thdFreqs.size());
    }

    ToneRow toneRow (const juce::var& tone, Format format)
    {
        namespace k = keys::tone;
        ToneRow row;
        row.freq = number (tone, k::kFreq);
        row.gain_db = number (tone, k::kGainDb);
        row.belowFloor = format.saysBelowFloor ? (bool) tone[k::kBelowFloor] : unnumbered::toneBelowFloor (row.gain_db);
        row.thd_f_db = number (tone, k::kThdFDb);
        row.aliasing_db = number (tone, k::kAliasingDb);
        row.thd_limit_db = number (tone, k::kThdLimitDb);
        row.aliasing_limit_db = number (tone, k::kAliasingLimitDb);
        row.thd_detected = (bool) tone[k::kThdDetected];
        row.aliasing_detected = (bool) tone[k::kAliasingDetected];
        row.harmonics_in_band = integer (tone, k::kHarmonicsInBand);
        row.spec = series (tone, k::kSpecF, k::kSpecDb);
        row.method_floor_db = number (tone, k::kMethodFloorDb, kSilentPowerDb);

        namespace p = keys::product;
        if (auto* products = tone[k::kProducts].getArray())
            for (const auto& product : *products)
                row.products.push_back ({ integer (product, p::kN), number (product, p::kF), number (product, p::kDb),
                                          (bool) product[p::kAlias] });
        return row;
    }

    void readTones (const juce::var& tones, Format format, ChainResult& r)
    {
        r.tones.clear();
        if (auto* elements = tones.getArray())
            for (const auto& tone : *elements)
                r.tones.push_back (toneRow (tone, format));
    }

    void readImd (const juce::var& imd, const juce::var& curve, Format format, ChainResult& r)
    {
        namespace k = keys::imd;
        auto& d = r.imd;
        d.f1 = number (imd, k::kF1);
        d.f2 = number (imd, k::kF2);
        d.level = number (imd, k::kLevel);
        d.db = number (imd, k::kDb);
        d.limit_db = number (imd, k::kLimitDb);
        d.detected = (bool) imd[k::kDetected];

        namespace s = keys::side;
        d.sides.clear();
        if (auto* sides = imd[k::kSides].getArray())
            for (const auto& side : *sides)
                d.sides.push_back ({ integer (side, s::kN), number (side, s::kF), number (side, s::kDb) });

        d.spec = series (imd, k::kSpecF, k::kSpecDb);
        d.zoom = series (imd, k::kZoomF, k::kZoomDb);
        d.belowFloor = format.saysBelowFloor ? (bool) imd[k::kBelowFloor] : unnumbered::limitLeftOut (d.limit_db);

        namespace c = keys::imdCurve;
        auto& levels = d.levelCurve;
        levels = { vec (curve[c::kLevels]), vec (curve[c::kDb]), vec (curve[c::kLimitDb]), flags (curve[c::kDetected]), {} };
        gapsWhereNotMeasured (levels.db);
        gapsWhereNotMeasured (levels.limit_db);
        if (format.saysBelowFloor)
            levels.belowFloor = flags (curve[c::kBelowFloor]);
        else
            for (double limit : levels.limit_db)
                levels.belowFloor.push_back (unnumbered::limitLeftOut (limit));
        d.valid = true;
    }

    void readDynamics (const juce::var& curve, const juce::var& timing, Format format, ChainResult& r)
    {
        namespace k = keys::staticCurve;
        auto& d = r.dyn;
        d.in = vec (curve[k::kIn]);
        d.out = vec (curve[k::kOut]);
        gapsWhereNotMeasured (d.out); // no output at that input
        d.outBelowFloor = format.saysBelowFloor ? flags (curve[k::kBelowFloor]) : unnumbered::pointsLeftOut (d.out);
        d.compresses = (bool) curve[k::kCompresses];
        d.knee_db = number (curve, k::kKneeDb);
        d.ratio = number (curve, k::kRatio);
        if (! format.saysBelowFloor)
            d.ratio = unnumbered::ratio (d.ratio);
        d.makeup_db = number (curve, k::kMakeupDb);

        // Without "timing" every one of these reads as 0 or empty.
        namespace t = keys::timing;
        d.t = vec (timing[t::kT]);
        d.gr_db = vec (timing[t::kGrDb]);
        gapsWhereNotMeasured (d.gr_db); // no output in that window
        d.grBelowFloor = format.saysBelowFloor ? flags (timing[t::kBelowFloor]) : unnumbered::pointsLeftOut (d.gr_db);
        d.low = number (timing, t::kLow);
        d.high = number (timing, t::kHigh);
        d.t_up = number (timing, t::kTUp);
        d.t_down = number (timing, t::kTDown);
        d.attack_ms = number (timing, t::kAttackMs);
        d.release_ms = number (timing, t::kReleaseMs);
        d.attack1090_ms = number (timing, t::kAttack1090Ms);
        d.release1090_ms = number (timing, t::kRelease1090Ms);
        if (! format.saysBelowFloor)
            for (double* time : { &d.attack_ms, &d.release_ms, &d.attack1090_ms, &d.release1090_ms })
                *time = unnumbered::time (*time);
        d.resolution_ms = number (timing, t::kResolutionMs, kGap);
        // A document written before the tool said it took two times it could not give as no
        // reaction to the step; it is still read so.
        d.noResponse = has (timing, t::kNoResponse) ? (bool) timing[t::kNoResponse]
                                                    : std::isnan (d.attack_ms) && std::isnan (d.release_ms);
        d.valid = ! d.in.empty();
    }

    void readScope (const juce::var& scope, ChainResult& r)
    {
        r.scopeLatency = integerOrNone (scope, keys::scope::kLatency);
        if (auto* freqs = scope[keys::scope::kFreqs].getArray())
        {
            namespace k = keys::scopeTrace;
            // A test frequency the document does not reach keeps what the record held.
            for (size_t i = 0; i < r.scope.size() && (int) i < freqs->size(); ++i)
                for (size_t w = 0; w < r.scope[i].size(); ++w)
                {
                    const auto& wave = freqs->getReference ((int) i)[keys::scopeFreq::kWaves[w]];
                    r.scope[i][w] = { vec (wave[k::kIn]), vec (wave[k::kOut]), integer (wave, k::kPeriod) };
                }
        }
        r.hasScope = true;
    }

    Decay decay (const juce::var& object)
    {
        namespace k = keys::decay;
        return { number (object, k::kBand), number (object, k::kRt60), integer (object, k::kRtFrom),
                 vec (object[k::kT]), vec (object[k::kEdcDb]) };
    }

    void readIr (const juce::var& ir, Format format, ChainResult& r)
    {
        namespace k = keys::ir;
        auto& d = r.ir;
        d.length = number (ir, k::kLength);
        d.trunc = number (ir, k::kTrunc);
        d.env_t = vec (ir[k::kEnvT]);
        d.env_db = vec (ir[k::kEnvDb]);
        d.broad = decay (ir[k::kBroad]);

        d.bands.clear();
        if (auto* bands = ir[k::kBands].getArray())
            for (const auto& band : *bands)
                d.bands.push_back (decay (band));
        d.belowFloor = format.saysBelowFloor ? (bool) ir[k::kBelowFloor] : unnumbered::decayBelowFloor (d.broad);
        d.valid = true;
    }

    void readSweep2D (const juce::var& grid, Format format, ChainResult& r)
    {
        namespace k = keys::sweep2d;
        auto& d = r.sweep2d;
        d.cols = integer (grid, k::kCols);
        d.rows = integer (grid, k::kRows);
        d.f0 = number (grid, k::kF0);
        d.f1 = number (grid, k::kF1);
        d.seconds = number (grid, k::kSeconds);
        d.sweep_f = vec (grid[k::kSweepF]);

        d.db.clear();
        if (auto* cells = grid[k::kDb].getArray())
        {
            d.db.reserve ((size_t) cells->size());
            for (const auto& cell : *cells)
                d.db.push_back ((float) (int) cell); // whole dB; a fraction is cut toward zero
        }

        // The view indexes the cells by column and row, so their product must be the count
        // exactly; computed in 64 bits, as two 32-bit sizes from a broken file can overflow.
        const int64_t cells = (int64_t) d.cols * (int64_t) d.rows;
        d.valid = d.cols > 0 && d.rows > 0 && cells == (int64_t) d.db.size();
        d.belowFloor = d.valid && (format.saysBelowFloor ? (bool) grid[k::kBelowFloor] : unnumbered::gridBelowFloor (d.db));
    }

    void readPerfCurve (const juce::var& curve, ChainResult& r)
    {
        namespace k = keys::perfCurve;
        auto& d = r.perfCurve;
        d.blocks = vec (curve[k::kBlocks]);
        d.p50_pct = vec (curve[k::kP50Pct]);
        d.p99_pct = vec (curve[k::kP99Pct]);
        d.max_pct = vec (curve[k::kMaxPct]);
        d.valid = true;
    }
}

bool parseMeasure (const juce::String& json, ChainResult& into)
{
    const auto document = parseDocumentObject (json);
    if (document.getDynamicObject() == nullptr)
        return false;

    const Format format { detail::documentFormat (document) >= keys::kFormatSaysBelowFloor };

    namespace k = keys::measure;
    readHead (document, into);
    if (has (document, k::kSweep))
        readSweep (document[k::kSweep], format, into);
    if (has (document, k::kHammer))
        readHammer (document[k::kHammer], format, into);
    if (has (document, k::kThdCurve))
        readThdCurve (document[k::kThdCurve], format, into);
    if (has (document, k::kTones))
        readTones (document[k::kTones], format, into);
    if (has (document, k::kImd))
        readImd (document[k::kImd], document[k::kImdCurve], format, into);
    if (has (document, k::kStatic))
        readDynamics (document[k::kStatic], document[k::kTiming], format, into);
    if (has (document, k::kScope))
        readScope (document[k::kScope], into);
    if (has (document, k::kIr))
        readIr (document[k::kIr], format, into);
    if (has (document, k::kSweep2D))
        readSweep2D (document[k::kSweep2D], format, into);

    into.diff = (bool) document[k::kDiff];
    into.lat_a = integerOrNone (document, k::kLatA);
    into.lat_b = integerOrNone (document, k::kLatB);

    if (has (document, k::kPerfCurve))
        readPerfCurve (document[k::kPerfCurve], into);

    into.hasSweep = ! into.magnitude.x.empty();
    return true;
}

} // namespace kelvo::ui
