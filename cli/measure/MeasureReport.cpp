#include "MeasureReport.h"
#include "ConsoleSafe.h"

#include "ConsoleText.h"
#include "MeasureValues.h"
#include "ZeroWithoutSign.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace kelvo::cli
{

namespace
{
    /** A level with one decimal, as the framework writes it. */
    std::string oneDecimal (double db)
    {
        return juce::String (zeroWithoutSign (db, 1), 1).toStdString();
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
                          : tone.thd_detected           ? oneDecimal (amplitudeDb (tone.thd_f))
                                                        : below (amplitudeDb (tone.thd_limit));

    const std::string aliasing = tone.aliasing_detected ? oneDecimal (amplitudeDb (tone.aliasing))
                                                        : below (amplitudeDb (tone.aliasing_limit));

    return format ("тон %7.1f Гц: усил. %+.3f дБ  THD %s  алиасинг %s  шум %.1f дБ%s\n",
                   tone.freq, zeroWithoutSign (tone.gain_db, 3), thd.c_str(), aliasing.c_str(),
                   zeroWithoutSign (amplitudeDb (tone.noise), 1),
                   tone.steady ? "" : "  (режим НЕ установился)");
}

std::string imdLine (const ImdResult& imd, bool difference)
{
    if (carrierBelowFloor (imd))
        return format ("IMD SMPTE: %s\n", belowFloorWords (difference));
    return format ("IMD SMPTE %.1f дБ\n", zeroWithoutSign (amplitudeDb (imd.imd), 1));
}

std::string dynamicsLine (const StaticSummary& summary, const TimingResult& timing, bool difference)
{
    std::string statics;
    if (! summary.compresses)
        statics = ! std::isnan (summary.makeup_db) ? "статика: сжатия нет; "
                : difference                       ? format ("статика: %s; ", belowFloorWords (true))
                                                   : "статика: выхода нет; ";
    else if (std::isnan (summary.ratio))
        statics = format ("статика: сжатие с %.1f dBFS, наклон не определён; ", zeroWithoutSign (summary.knee_db, 1));
    else if (summary.ratio == kRatioCap) // a flat top: the rule's cap, a bound rather than a figure
        statics = format ("статика: сжатие с %.1f dBFS, ≥ 1:100; ", zeroWithoutSign (summary.knee_db, 1));
    else
        statics = format ("статика: сжатие с %.1f dBFS, 1:%.2f; ", zeroWithoutSign (summary.knee_db, 1),
                          zeroWithoutSign (summary.ratio, 2));

    return statics + "атака " + timeText (timing.attack_ms, timing.resolution_ms, "не определена") + ", релиз "
         + timeText (timing.release_ms, timing.resolution_ms, "не определён") + "\n";
}

namespace
{
    /** A measured latency, rounded to whole samples, is not the one the device reports. A
        response without output has no measured latency to differ. */
    bool latencyMismatch (const SweepResult& sweep)
    {
        return ! std::isnan (sweep.latency_measured) && roundLatency (sweep.latency_measured) != sweep.latency_reported;
    }

    /** "A 0.00 (заявлена 0)": a chain's own measured latency beside the one it reports. */
    std::string chainLatencyText (const char* chain, const SweepResult& sweep)
    {
        if (std::isnan (sweep.latency_measured))
            return format ("%s не определена, %s (заявлена %d)", chain, belowFloorWords (false), sweep.latency_reported);
        return format ("%s %.2f (заявлена %d)", chain, zeroWithoutSign (sweep.latency_measured, 2), sweep.latency_reported);
    }
}

std::string latencyLine (const SweepResult& sweep)
{
    if (std::isnan (sweep.latency_measured))
        return format ("задержка не определена: %s, заявлена %d\n", belowFloorWords (false), sweep.latency_reported);

    return format ("задержка измерена %.2f, заявлена %d%s\n", zeroWithoutSign (sweep.latency_measured, 2),
                   sweep.latency_reported, latencyMismatch (sweep) ? "  << РАСХОЖДЕНИЕ" : "");
}

std::string alignmentLine (const SweepResult& chainA, const SweepResult& chainB)
{
    const bool a = latencyMismatch (chainA), b = latencyMismatch (chainB);
    const char* mismatch = a && b ? "  << РАСХОЖДЕНИЕ у A и B" : a ? "  << РАСХОЖДЕНИЕ у A" : b ? "  << РАСХОЖДЕНИЕ у B" : "";
    return "задержка: A−B выровнено по измеренной задержке цепей: " + chainLatencyText ("A", chainA) + ", "
         + chainLatencyText ("B", chainB) + mismatch + "\n";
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
