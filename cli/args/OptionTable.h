#pragma once

#include "ToolProtocol.h"

#include <juce_core/juce_core.h>

#include <limits>

/** Every option of KelvoCli in one table, and its commands in another.

    An option's row says which commands take it, whether it is a value given once, a list given
    as often as wanted or a bare flag, how its value is read and within what range, and how a
    value outside it is refused. The one pass over a command line (CommandLine.h) finds each
    element's row, the requests refuse by the rows what their command does not take and read
    their values through them (Options.h), and the usage text lists them (Usage.h). Adding an
    option is adding its row, and its reader where its value is of a new form. The spellings
    are ToolProtocol.h's, the ones the plug-in writes its jobs with. */
namespace kelvo::cli
{

/** A set of the commands that take options, one bit each. A served request is a measure
    command line, so serving takes measure's options. */
struct CommandSet
{
    unsigned bits = 0;

    constexpr bool meets (CommandSet other) const { return (bits & other.bits) != 0; }
    constexpr CommandSet operator| (CommandSet other) const { return { bits | other.bits }; }
};

inline constexpr CommandSet kNoCommand { 0 };
inline constexpr CommandSet kMeasure { 1u << 0 };
inline constexpr CommandSet kCheck { 1u << 1 };
inline constexpr CommandSet kProbe { 1u << 2 };

/** How often an option may be given. */
enum class OptionKind
{
    single,  // "--name=value", once: a second one is a repeat, which the commands refuse
    list,    // "--name=value", as often as there are values (slots, settings), kept in order
    flag,    // the bare spelling, whole; once
};

/** How a value's text is read (NumberText.h for the numbers). */
enum class ValueForm
{
    none,     // a flag has no value
    text,     // as given: a path, a slot or a setting, which their own readers judge later
    number,   // decimal with an optional sign, fraction and exponent, within the row's range
    integer,  // decimal digits with an optional sign, within the row's range
    digits,   // decimal digits alone, no sign, within the row's range
    channel,  // one of kChannels
    groups,   // measurement group names separated by commas (MeasureGroups.h)
};

/** The channel texts --channel= takes: left, right, mid and side. */
inline constexpr const char* kChannels[] = { "L", "R", "M", "S" };

/** One option. */
struct OptionRow
{
    const char* spelling;   // as ToolProtocol.h spells it: a value option with its "=", a flag whole
    CommandSet takenBy;     // the commands that read it
    OptionKind kind;
    ValueForm form;
    double lowest = 0.0;    // a number's range, both ends included (every end here is exact in a double)
    double highest = 0.0;
    const char* refusal = "";  // a value outside the range (or no value of the form) is refused with this and the element as given
    const char* example = "";  // shown after the spelling in the usage, where the value wants an example
};

/*  The ranges of the rows below. */

/** The sample rates a run accepts. Below 8 kHz the measurements' fixed frequencies (tones up
    to 10 kHz, sweeps to 20 kHz, the 1 kHz references) lie beyond Nyquist and their figures
    mean nothing; above 768 kHz the test signals would not fit in memory (the longest sweep
    is 22 s). */
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;

/** The block sizes a run accepts. */
inline constexpr int kMaxBlockSize = 1 << 16;

/** The test levels a run accepts, in dBFS. The tool's own signals run from 60 dB below the
    level (the dynamics' low step) to +6 dBFS (the IMD curve's top); a level below -200 dBFS
    is far under any plug-in's noise, one above +40 dBFS (a hundred times full scale) drives
    no plug-in in a way its figures could describe, and beyond some 770 dB the signal's
    samples are not even finite. */
inline constexpr double kMinLevel = -200.0;
inline constexpr double kMaxLevel = 40.0;

/** The longest impulse-response tail a run accepts, in seconds. The tail's samples are held
    several times over; a tail beyond a minute is no room's reverberation and would exhaust
    memory instead. */
inline constexpr double kMaxIrTailSeconds = 60.0;

/** The largest class index: a plug-in file's classes are counted in an int. */
inline constexpr double kMaxClassIndex = 0x7fffffff;

/** The probe prepares a module at whatever rate the host plays at, any positive one, and
    for blocks up to kMaxProbeBlockSize, as a host may ask for long blocks when it renders
    offline. */
inline constexpr double kLeastProbeSampleRate = std::numeric_limits<double>::denorm_min();
inline constexpr double kMostProbeSampleRate = std::numeric_limits<double>::max();
inline constexpr int kMaxProbeBlockSize = 1 << 20;

/** The probe's answer descriptor, asking process and time limit in milliseconds. */
inline constexpr double kMaxAnswerDescriptor = 1 << 20;
inline constexpr double kMaxProcessId = 1 << 30;
inline constexpr double kMaxProbeLimitMs = 1ll << 40;

/** Every option, in the order the usage lists them and the commands refuse those they do not
    take. Two rows may share a spelling when two commands read it differently (the probe
    prepares a module at any rate a host plays at; a measurement needs one its signals fit). */
inline constexpr OptionRow kOptions[] = {
    { tool::option::kSlot, kMeasure | kCheck, OptionKind::list, ValueForm::text },
    { tool::option::kIndex, kMeasure | kCheck, OptionKind::single, ValueForm::digits, 0.0, kMaxClassIndex,
      "неверный номер класса: " },
    { tool::option::kSet, kMeasure | kCheck, OptionKind::list, ValueForm::text, 0.0, 0.0, "", "Имя=0.5" },
    { tool::option::kFs, kMeasure | kCheck, OptionKind::single, ValueForm::number, kMinSampleRate, kMaxSampleRate,
      "неверная частота дискретизации: " },
    { tool::option::kBlock, kMeasure, OptionKind::single, ValueForm::digits, 1.0, kMaxBlockSize, "неверный размер блока: " },
    { tool::option::kLevel, kMeasure, OptionKind::single, ValueForm::number, kMinLevel, kMaxLevel, "неверный уровень: " },
    { tool::option::kChannel, kMeasure, OptionKind::single, ValueForm::channel, 0.0, 0.0, "неверный канал: " },
    { tool::option::kOnly, kMeasure, OptionKind::single, ValueForm::groups },
    { tool::option::kIrTail, kMeasure, OptionKind::single, ValueForm::number, 0.0, kMaxIrTailSeconds,
      "неверная длина хвоста: " },
    { tool::option::kSlotB, kMeasure, OptionKind::list, ValueForm::text },
    { tool::option::kDiff, kMeasure, OptionKind::flag, ValueForm::none },
    { tool::option::kFast, kMeasure, OptionKind::flag, ValueForm::none },
    { tool::option::kOut, kMeasure | kCheck, OptionKind::single, ValueForm::text },

    { tool::option::kFs, kProbe, OptionKind::single, ValueForm::number, kLeastProbeSampleRate, kMostProbeSampleRate,
      "неверная частота дискретизации: " },
    { tool::option::kBlock, kProbe, OptionKind::single, ValueForm::integer, 1.0, kMaxProbeBlockSize,
      "неверный размер блока: " },
    { tool::probe::kAnswerFd, kProbe, OptionKind::single, ValueForm::integer, 0.0, kMaxAnswerDescriptor,
      "неверный дескриптор ответа: " },
    { tool::probe::kParent, kProbe, OptionKind::single, ValueForm::integer, 1.0, kMaxProcessId,
      "неверный номер процесса: " },
    { tool::probe::kLimitMs, kProbe, OptionKind::single, ValueForm::integer, 1.0, kMaxProbeLimitMs,
      "неверный предел времени: " },
};

inline constexpr int kOptionCount = (int) (sizeof (kOptions) / sizeof (kOptions[0]));

/** What the second element of a command line is. */
enum class OperandRule
{
    unlessAnOption,  // the chain's first slot, unless it starts with "--": then it is an option like any other
    always,          // the command's operand whatever it looks like (the probe's bundle, as the plug-in names it)
};

/** One command. */
struct CommandRow
{
    const char* word;        // ToolProtocol.h's command word
    const char* operand;     // what the usage shows after the word ("<plugin>"); empty for none
    CommandSet self;         // the rows it takes name it by this; kNoCommand for a command without options
    CommandSet knows;        // the commands whose options it recognises: one of these it does not take is
                             // refused as not for it, any other element as unknown
    OperandRule operandRule = OperandRule::unlessAnOption;
};

/** Every command, in the order the usage lists them. A check is asked for with a part of a
    measurement's options, and names the rest of them as not for it; the probe, the plug-in's
    own, knows only its own. Serving takes nothing after its word: each request line it reads
    is a measure command line. selftest and library ignore anything after their operand. */
inline constexpr CommandRow kCommands[] = {
    { tool::command::kMeasure, "<plugin>", kMeasure, kMeasure | kCheck },
    { tool::command::kCheck, "<plugin>", kCheck, kMeasure | kCheck },
    { tool::command::kSelftest, "<KelvoRef>", kNoCommand, kNoCommand },
    { tool::command::kLibrary, "", kNoCommand, kNoCommand },
    { tool::command::kServe, "", kNoCommand, kNoCommand },
    { tool::command::kProbe, "<bundle>", kProbe, kProbe, OperandRule::always },
};

/** The row of `spelling` that `command` takes; nullptr when it takes none of that spelling. */
const OptionRow* optionTakenBy (CommandSet command, const char* spelling);

/** The first row whose spelling `element` gives (a flag's whole, or a value option's
    everything up to and with its first "="), as an index into kOptions; -1 when it gives none. */
int optionGivenBy (const juce::String& element);

/** The row of the command `self` takes options as, or of the command word `word`; nullptr
    when there is none. */
const CommandRow* commandRow (CommandSet self);
const CommandRow* commandNamed (const juce::String& word);

namespace detail
{
    constexpr bool sameText (const char* a, const char* b)
    {
        for (; *a != '\0' && *a == *b; ++a, ++b) {}
        return *a == *b;
    }

    /** Rows of one spelling are found by it before any command is known (repeats, unknown
        elements), so they must agree on how often it may be given. */
    constexpr bool spellingsAgreeOnTheirKind()
    {
        for (const auto& a : kOptions)
            for (const auto& b : kOptions)
                if (sameText (a.spelling, b.spelling) && a.kind != b.kind)
                    return false;
        return true;
    }
}

static_assert (detail::spellingsAgreeOnTheirKind(), "rows of one spelling differ in how often it may be given");

} // namespace kelvo::cli
