#include "MeasureReport.h"
#include "ConsoleSafe.h"

#include "ConsoleText.h"
#include "MeasureValues.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace kelvo::cli
{

namespace
{
    /** A level with one decimal, as the framework writes it. */
    std::string oneDecimal (double db)
    {
        return juce::String (db, 1).toStdString();
    }

    /** A time of the timing measurement: "%.1f мс"; "≤" and the resolution rounded up to a
        tenth when it lies at or below it (all it says is that the device reacted within it);
        `none` when it was not found. */
    std::string timeText (double ms, double resolution, const char* none)
    {
        if (! (ms >= 0.0))
            return none;
        if (ms <= resolution + 1e-9)
            return format ("≤ %.1f мс", std::ceil (resolution * 10.0 - 1e-6) / 10.0);
        return format ("%.1f мс", ms);
    }

    /** What a line says in place of a figure read from an output below the detection floor:
        that the difference of the two chains lies there, or that the chain gave no output. */
    const char* belowFloorWords (bool difference)
    {
        return difference ? "разность ниже порога обнаружения" : "нет сигнала на выходе";
    }

    /** "<" and a level rounded to a whole number of dB, ties to even; a limit that is not a
        number is named as such rather than rounded. */
    std::string below (double db)
    {
        return "<" + (std::isfinite (db) ? std::to_string (juce::roundToInt (db)) : format ("%g", db));
    }
}

std::string toneLine (const ToneResult& tone, bool difference)
{
    if (fundamentalBelowFloor (tone))
        return format ("тон %7.1f Гц: %s\n", tone.freq, belowFloorWords (difference));

    const std::string thd = tone.harmonics_in_band == 0 ? std::string ("нет гармоник до Найквиста")
                          : tone.thd_detected           ? oneDecimal (levelDb (tone.thd_f))
                                                        : below (levelDb (tone.thd_limit));

    const std::string aliasing = tone.aliasing_detected ? oneDecimal (levelDb (tone.aliasing))
                                                        : below (levelDb (tone.aliasing_limit));

    return format ("тон %7.1f Гц: усил. %+.3f дБ  THD %s  алиасинг %s  шум %.1f дБ%s\n",
                   tone.freq, tone.gain_db, thd.c_str(), aliasing.c_str(), levelDb (tone.noise),
                   tone.steady ? "" : "  (режим НЕ установился)");
}

std::string imdLine (const ImdResult& imd, bool difference)
{
    if (carrierBelowFloor (imd))
        return format ("IMD SMPTE: %s\n", belowFloorWords (difference));
    return format ("IMD SMPTE %.1f дБ\n", levelDb (imd.imd));
}

std::string dynamicsLine (const StaticSummary& summary, const TimingResult& timing, bool difference)
{
    std::string statics;
    if (! summary.compresses)
        statics = ! std::isnan (summary.makeup_db) ? "статика: сжатия нет; "
                : difference                       ? format ("статика: %s; ", belowFloorWords (true))
                                                   : "статика: выхода нет; ";
    else if (std::isnan (summary.ratio))
        statics = format ("статика: сжатие с %.1f dBFS, наклон не определён; ", summary.knee_db);
    else if (summary.ratio == kRatioCap) // a flat top: the rule's cap, a bound rather than a figure
        statics = format ("статика: сжатие с %.1f dBFS, ≥ 1:100; ", summary.knee_db);
    else
        statics = format ("статика: сжатие с %.1f dBFS, 1:%.2f; ", summary.knee_db, summary.ratio);

    return statics + "атака " + timeText (timing.attack_ms, timing.resolution_ms, "не определена") + ", релиз "
         + timeText (timing.release_ms, timing.resolution_ms, "не определён") + "\n";
}

std::string latencyLine (const SweepResult& sweep, bool difference)
{
    if (std::isnan (sweep.latency_measured))
        return format ("задержка не определена: %s, заявлена %d\n", belowFloorWords (difference), sweep.latency_reported);

    const bool mismatch = roundLatency (sweep.latency_measured) != sweep.latency_reported;
    return format ("задержка измерена %.2f, заявлена %d%s\n", sweep.latency_measured, sweep.latency_reported,
                   mismatch ? "  << РАСХОЖДЕНИЕ" : "");
}

std::string rt60Line (const IrResult& ir, bool difference)
{
    if (responseBelowFloor (ir))
        return format ("IR: %s\n", belowFloorWords (difference));
    if (ir.broad.rt60 > 0.0)
        return format ("IR: RT60 %.2f с (T%d)\n", ir.broad.rt60, (int) ir.broad.rt_from);
    return "IR: RT60 не определено\n";
}

std::string writtenLine (const juce::String& path)
{
    return format ("-> %s\n", consoleSafe (path).c_str());
}

} // namespace kelvo::cli
