/*
 * Turns each measurement result into one formatted console line ending in a line feed, built
 * through a local printf-style helper. Levels go through levelDb, and a quantity that was not
 * detected shows as "<" and its rounded limit instead of a value. Each function stands alone, so
 * the caller chooses which lines to print and in what order.
 */
#include "MeasureReport.h"

#include "MeasureValues.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace kelvo::cli
{

namespace
{
    // Formats into a 512-byte stack buffer first. A longer result, say 600 bytes, is formatted a
    // second time into a string of exactly that size plus the terminator, then trimmed to the
    // length. A failed format gives an empty string.
    std::string format (const char* pattern, ...)
    {
        va_list args;
        va_start (args, pattern);
        char small[512];
        const int length = std::vsnprintf (small, sizeof small, pattern, args);
        va_end (args);

        if (length < 0)
            return {};
        if ((size_t) length < sizeof small)
            return std::string (small, (size_t) length);

        std::string text ((size_t) length + 1, '\0');
        // The first vsnprintf consumed the argument list, so the list is started again before the
        // second pass.
        va_start (args, pattern);
        std::vsnprintf (text.data(), text.size(), pattern, args);
        va_end (args);
        text.resize ((size_t) length);
        return text;
    }

    /** A level with one decimal, as the framework writes it. */
    std::string oneDecimal (double db)
    {
        return juce::String (db, 1).toStdString();
    }

    /** "<" and a level rounded to a whole number of dB, ties to even; a limit that is not a
        number is named as such rather than rounded. */
    std::string below (double db)
    {
        // For the non-finite case, %g writes inf, -inf or nan after the "<".
        return "<" + (std::isfinite (db) ? std::to_string (juce::roundToInt (db)) : format ("%g", db));
    }
}

std::string toneLine (const ToneResult& tone)
{
    // The cases are tried in order, so having no harmonics in band wins over detection. A detected
    // THD shows its level to one decimal. Otherwise the limit is shown, so a limit at -96.6 dB
    // reads "<-97".
    const std::string thd = tone.harmonics_in_band == 0 ? std::string ("нет гармоник до Найквиста")
                          : tone.thd_detected           ? oneDecimal (levelDb (tone.thd_f))
                                                        : below (levelDb (tone.thd_limit));

    const std::string aliasing = tone.aliasing_detected ? oneDecimal (levelDb (tone.aliasing))
                                                        : below (levelDb (tone.aliasing_limit));

    return format ("тон %7.1f Гц: усил. %+.3f дБ  THD %s  алиасинг %s  шум %.1f дБ%s\n",
                   tone.freq, tone.gain_db, thd.c_str(), aliasing.c_str(), levelDb (tone.noise),
                   tone.steady ? "" : "  (режим НЕ установился)");
}

std::string imdLine (const ImdResult& imd)
{
    return format ("IMD SMPTE %.1f дБ\n", levelDb (imd.imd));
}

std::string dynamicsLine (const StaticSummary& summary, const TimingResult& timing)
{
    const std::string statics = summary.compresses
                                  ? format ("статика: сжатие с %.1f dBFS, 1:%.2f; ", summary.knee_db, summary.ratio)
                                  : std::string ("статика: сжатия нет; ");

    return statics + format ("атака %.1f мс, релиз %.1f мс\n", timing.attack_ms, timing.release_ms);
}

std::string latencyLine (const SweepResult& sweep)
{
    const bool mismatch = roundLatency (sweep.latency_measured) != sweep.latency_reported;
    return format ("задержка измерена %.2f, заявлена %d%s\n", sweep.latency_measured, sweep.latency_reported,
                   mismatch ? "  << РАСХОЖДЕНИЕ" : "");
}

std::string rt60Line (const IrResult& ir)
{
    // Only a positive RT60 counts as determined; zero, a negative value or NaN all give the
    // undetermined line.
    if (ir.broad.rt60 > 0.0)
        return format ("IR: RT60 %.2f с (T%d)\n", ir.broad.rt60, (int) ir.broad.rt_from);
    return "IR: RT60 не определено\n";
}

std::string writtenLine (const juce::String& path)
{
    return format ("-> %s\n", path.toRawUTF8());
}

} // namespace kelvo::cli
