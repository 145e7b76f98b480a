/*
 * Holds every text the window shows, each under a short key with a Russian and an English version,
 * and fills in numbered placeholders on request. table() builds one sorted map the first time it
 * is called, from the hand-written rows plus one row per check taken from checks::kAll, and keeps
 * it for the rest of the program. tr() looks a key up in that map, picks the column for the
 * language and substitutes its arguments. Any text a caller asks for therefore needs a row with
 * exactly that key. Keys are grouped by prefix, such as "m." for tab titles or "mod." for module
 * notes.
 */
#include "TextTable.h"

#include "CheckNames.h"

namespace kelvo::ui
{

namespace
{
    /** `rows` with the checks' names, "chk." and each check's id, as the engine names them:
        one list for the checks, their document and this window. */
    std::map<juce::String, TextPair> withCheckNames (std::map<juce::String, TextPair> rows)
    {
        // Each check adds the key "chk." followed by its id, so a check with id "x" is found under
        // "chk.x", and its Russian and English names fill the pair's two columns in that order.
        // emplace never replaces a key that is already present, so a hand-written row with the
        // same key, or an earlier check with the same id, keeps its text.
        for (const auto& check : checks::kAll)
            rows.emplace (juce::String ("chk.") + check.id, TextPair { check.ru, check.en });
        // rows was taken by value, so returning it moves the finished map out into the static in
        // table() instead of copying it.
        return rows;
    }
}

// The map is a function-local static, so it is built once, on the first call. C++ makes any
// concurrent first callers wait for that single construction rather than each building their own.
// The returned reference therefore stays valid until the program ends, and every later call costs
// only the return. The texts are UTF-8 byte strings; tr() reads them with fromUTF8, because
// juce::String's plain const char* constructor expects ASCII and so could not take the Cyrillic
// column.
const std::map<juce::String, TextPair>& table()
{
    // Rows grouped by key family; the map orders the keys for lookup.
    static const std::map<juce::String, TextPair> rows = withCheckNames ({
        { "u.dB", { "дБ", "dB" } },
        { "u.Hz", { "Гц", "Hz" } },
        { "u.kHz", { "кГц", "kHz" } },
        { "u.smp", { "сэмпл.", "smp" } },

        { "top.measure", { "Измерить", "Measure" } },
        { "top.measuring", { "Измеряю", "Measuring" } },

        { "m.linear", { "Линейные", "Linear" } },
        { "m.harmonics", { "Гармоники", "Harmonics" } },
        { "m.aliasing", { "Алиасинг", "Aliasing" } },
        { "m.imd", { "IMD", "IMD" } },
        { "m.dyn", { "Динамика", "Dynamics" } },
        { "m.ir", { "IR", "IR" } },
        { "m.osc", { "Осциллограф", "Scope" } },
        { "m.perf", { "Нагрузка", "Performance" } },
        { "m.checks", { "Проверки", "Checks" } },

        { "v.mag", { "АЧХ", "Mag" } },
        { "v.ph", { "ФЧХ", "Phase" } },
        { "v.pass", { "годен", "pass" } },
        { "v.warn", { "замечание", "note" } },
        { "v.fail", { "брак", "fail" } },
        { "v.unknown", { "не проверено", "not checked" } },

        { "lat", { "задержка", "latency" } },
        { "lat.rep", { "(заявлено {0})", "(reports {0})" } },
        { "lat.none", { "не определена", "undetermined" } },

        { "lvl", { "уровень", "level" } },

        { "st.lvl", { "уровень {0}", "level {0}" } },
        { "st.rate", { "{0} кГц, блок {1}", "{0} kHz, block {1}" } },
        { "st.iso", { "изоляция: вкл", "isolation: on" } },
        { "st.limit", { "< ниже предела обнаружения", "< below detection limit" } },
        { "st.run", { "измеряю {0}: {1}", "measuring {0}: {1}" } },
        { "st.ch.L", { "канал L", "channel L" } },
        { "st.ch.R", { "канал R", "channel R" } },
        { "st.ch.M", { "середина (M)", "mid (M)" } },
        { "st.ch.S", { "сторона (S)", "side (S)" } },
        { "st.ago", { "обновлено {0} с назад", "updated {0} s ago" } },
        { "st.wait", { "ждёт плагинов", "waiting for plug-ins" } },

        { "cur", { "курсор", "cursor" } },

        { "h.thd", { "{0} THD", "{0} THD" } },
        { "h.al", { "{0} алиасинг", "{0} aliasing" } },
        { "h.zone", { "H2 > fs/2", "H2 > fs/2" } },
        { "h.y", { "дБ к основному", "dB re fundamental" } },
        { "h.view", { "THD и алиасинг", "THD and aliasing" } },
        { "h.2d", { "2D-свип", "2D sweep" } },
        { "h.ham", { "Hammerstein", "Hammerstein" } },

        { "c.check", { "Проверка", "Check" } },
        { "c.sum", { "годен {0}, замечание {1}, брак {2}", "pass {0}, note {1}, fail {2}" } },
        { "c.perf", { "Время блока {0}", "Block time {0}" } },
        { "c.perfV", { "медиана {0} мкс, p99 {1}, макс {2}; запас ×{3}", "median {0} µs, p99 {1}, max {2}; headroom ×{3}" } },

        { "empty", { "Выберите плагины в цепях A и B и нажмите «Измерить»", "Pick plug-ins for chains A and B and press Measure" } },
        { "empty.live", { "измеряю…", "measuring…" } },

        { "menu.file", { "Выбрать плагин…", "Choose plug-in…" } },
        { "menu.ref", { "Эталон Quorvex", "Quorvex reference" } },
        { "menu.clear", { "Убрать", "Remove" } },
        { "menu.add", { "Добавить плагин…", "Add plug-in…" } },
        { "menu.addref", { "Добавить эталон", "Add reference" } },
        { "menu.clearall", { "Очистить цепочку", "Clear chain" } },
        { "menu.editor", { "Открыть окно плагина", "Open plug-in window" } },
        { "menu.bypass", { "Обойти", "Bypass" } },

        { "job.measure", { "измерение", "measurement" } },
        { "job.check", { "проверки", "checks" } },

        { "al.harm", { "гармоники", "harmonics" } },
        { "al.fold", { "наложение", "aliased" } },
        { "al.read", { "THD {0}, алиасинг {1}", "THD {0}, aliasing {1}" } },
        { "al.prodH", { "H{0}, гармоника", "H{0}, harmonic" } },
        { "al.prodA", { "H{0} → {1}, наложение", "H{0} → {1}, aliased" } },
        { "al.floor", { "пол метода", "method floor" } },
        { "al.y", { "дБ к основному", "dB re fundamental" } },
        { "al.notone", { "нет тона {0} в измерении", "no {0} tone in this measurement" } },

        { "imd.curve", { "по уровню", "vs level" } },
        { "imd.spec", { "спектр", "spectrum" } },
        { "imd.y", { "IMD, дБ", "IMD, dB" } },
        { "imd.x", { "dBFS, сумма двух тонов", "dBFS, two-tone peak" } },
        { "imd.read", { "IMD SMPTE при {0} dBFS", "IMD SMPTE at {0} dBFS" } },
        { "imd.yspec", { "дБ к тону {0}", "dB re {0} tone" } },
        { "imd.side", { "{0} {1} {2}×{3}", "{0} {1} {2}×{3}" } },
        { "imd.tone", { "тоны", "tones" } },
        { "imd.sides", { "боковые", "sidebands" } },

        { "below", { "{0}: ниже предела обнаружения, < {1} дБ", "{0}: below detection limit, < {1} dB" } },

        { "dyn.static", { "статика", "static" } },
        { "dyn.time", { "атака и релиз", "attack and release" } },
        { "dyn.in", { "вход, dBFS", "input, dBFS" } },
        { "dyn.out", { "выход, dBFS", "output, dBFS" } },
        { "dyn.read", { "сжатие ≥ 1 дБ с {0} dBFS, наклон вверху 1:{1}", "compression ≥ 1 dB from {0} dBFS, top slope 1:{1}" } },
        { "dyn.read.cap", { "сжатие ≥ 1 дБ с {0} dBFS, наклон вверху ≥ 1:100", "compression ≥ 1 dB from {0} dBFS, top slope ≥ 1:100" } },
        { "dyn.read.noslope", { "сжатие ≥ 1 дБ с {0} dBFS, наклон вверху не определён", "compression ≥ 1 dB from {0} dBFS, top slope undetermined" } },
        { "dyn.none", { "сжатия нет в диапазоне −60…+6 dBFS", "no compression in −60…+6 dBFS" } },
        { "dyn.gr", { "изменение усиления, дБ", "gain change, dB" } },
        { "dyn.s", { "с", "s" } },
        { "dyn.tread", { "атака {0} мс, релиз {1} мс (63 %)", "attack {0} ms, release {1} ms (63 %)" } },
        { "dyn.tread.a", { "атака {0} мс, релиз не определён (63 %)", "attack {0} ms, release undetermined (63 %)" } },
        { "dyn.tread.r", { "атака не определена, релиз {0} мс (63 %)", "attack undetermined, release {0} ms (63 %)" } },
        { "dyn.tread.none", { "атака не определена, релиз не определён", "attack undetermined, release undetermined" } },
        { "dyn.tread.floor", { "атака и релиз ≤ {0} мс (63 %)", "attack and release ≤ {0} ms (63 %)" } },
        { "dyn.noresp", { "реакции на ступень нет", "no response to the step" } },
        { "dyn.step", { "ступень {0} → {1} dBFS", "step {0} → {1} dBFS" } },
        { "dyn.cur.in", { "вход {0} dBFS", "input {0} dBFS" } },
        { "dyn.cur.out", { "выход {0}, сжатие {1}", "output {0}, reduction {1}" } },
        { "dyn.cur.t", { "{0} мс от ступени", "{0} ms after step" } },

        { "sc.sine", { "синус", "sine" } },
        { "sc.square", { "меандр", "square" } },
        { "sc.saw", { "пила", "saw" } },
        { "sc.tri", { "треугольник", "triangle" } },
        { "sc.time", { "время", "time" } },
        { "sc.xfer", { "передаточная", "transfer" } },
        { "sc.ms", { "мс", "ms" } },
        { "sc.y", { "амплитуда", "amplitude" } },
        { "sc.in", { "вход", "input" } },
        { "sc.lat", { "задержка вычтена: {0}", "latency removed: {0}" } },
        { "sc.out", { "выход", "output" } },

        { "ir.decay", { "спад", "decay" } },
        { "ir.oct", { "октавы", "octaves" } },
        { "ir.y", { "дБ", "dB" } },
        { "ir.rt", { "RT60 {0} с (T{1})", "RT60 {0} s (T{1})" } },
        { "ir.nort", { "RT60 не определено", "RT60 undetermined" } },
        { "ir.edc", { "кривая Шрёдера", "Schroeder curve" } },
        { "ir.env", { "огибающая", "envelope" } },

        { "pf.y", { "% бюджета реального времени", "% of real-time budget" } },
        { "pf.x", { "размер блока", "block size" } },
        { "pf.read", { "блок {0}: медиана {1} %, p99 {2} %", "block {0}: median {1} %, p99 {2} %" } },
        { "pf.med", { "медиана", "median" } },

        { "2d.y", { "частота", "frequency" } },
        { "2d.range", { "{0} дБ", "{0} dB" } },
        { "2d.nyq", { "Найквист", "Nyquist" } },
        { "2d.hint", { "линии над основным: гармоники; отражённые от Найквиста вниз: алиасинг", "lines above the fundamental: harmonics; lines folding down from Nyquist: aliasing" } },

        { "diff.read", { "A−B выровнено по измеренной задержке: A {0}, B {1} сэмпл.", "A−B aligned by measured latency: A {0}, B {1} smp" } },

        { "ham.y", { "|Gn|, дБ, полная шкала = 1", "|Gn|, dB, full scale = 1" } },
        { "ham.read", { "{0}, порядки 1–{1}", "{0}, orders 1–{1}" } },
        { "ham.note", { "порядки слабее сильнейшего на {0} дБ и выше n·0.45 fs/(n+1) не показываются", "orders more than {0} dB below the strongest, and above n·0.45 fs/(n+1), are not shown" } },
        { "ham.g", { "G{0}", "G{0}" } },

        { "lib.title", { "Библиотека плагинов", "Plug-in library" } },
        { "lib.count", { "{0} шт.", "{0}" } },
        { "lib.search", { "поиск", "search" } },
        { "lib.refs", { "Эталоны Quorvex", "Quorvex references" } },
        { "lib.hint", { "двойной щелчок: в цепь, перетаскивание: в слот", "double-click: add to chain, drag: into a slot" } },
        { "lib.none", { "ничего не найдено", "nothing found" } },
        { "lib.other", { "Другие", "Other" } },
        { "lib.builtin", { "встроен", "built-in" } },

        { "slot.mute", { "не звучит", "not playing" } },
        { "slot.self", { "слот {0}: Quorvex Kelvo FX не размещает сам себя", "slot {0}: Quorvex Kelvo FX does not host itself" } },
        { "slot.refused", { "слот {0} не открыт: {1}", "slot {0} not opened: {1}" } },

        // A plug-in module is opened by KelvoCli in a process of its own before the plug-in
        // loads it: the short word a chain row and a library row show, and the reason.
        { "mod.checking", { "проверка…", "checking…" } },
        { "mod.crashes", { "падает", "crashes" } },
        { "mod.exits", { "выходит", "exits" } },
        { "mod.hangs", { "виснет", "hangs" } },
        { "mod.nostart", { "KelvoCli не запущен", "KelvoCli not started" } },
        { "mod.checking.why", { "модуль ещё проверяется в отдельном процессе", "the module is still being tried in a separate process" } },
        { "mod.crashes.why", { "модуль падает при открытии (проверено в отдельном процессе)", "the module crashes when opened (tried in a separate process)" } },
        { "mod.exits.why", { "модуль завершает процесс при открытии (проверено в отдельном процессе)", "the module ends the process when opened (tried in a separate process)" } },
        { "mod.hangs.why", { "модуль не открылся за {0} с (проверено в отдельном процессе)", "the module did not open within {0} s (tried in a separate process)" } },
        { "mod.nostart.why", { "модуль не проверен: KelvoCli не запустился (новая попытка при следующем изменении)", "the module was not tried: KelvoCli did not start (tried again at the next change)" } },

        { "p.play", { "Звучит", "Playing" } },
        { "p.chain", { "Цепь {0}", "Chain {0}" } },
        { "p.drop", { "перетащите из библиотеки", "drag from the library" } },
        { "p.empty", { "пусто", "empty" } },

        { "live", { "живое обновление", "live update" } },

        { "flat", { "A и B пусты: звук проходит без изменений", "A and B are empty: sound passes unchanged" } },

        { "hint.add", { "добавьте плагин из библиотеки слева", "add a plug-in from the library on the left" } },

        { "ref.slot", { "Эталон {0}", "Reference {0}" } },

        { "upd", { "доступна {0}", "{0} available" } },

        { "nodata", { "нет данных: нажмите «Измерить»", "no data: press Measure" } },

        { "silent.out", { "нет сигнала на выходе", "no output" } },
        { "silent.diff", { "разность ниже порога обнаружения", "difference below the detection floor" } },
    });
    // The reference is to the static map, never to a copy. No row is added after construction, so
    // every lookup sees the same rows.
    return rows;
}

// Gives the text under `key` in the chosen language, with each "{i}" replaced by args[i]. For
// example, with any language other than kRussian, key "st.run" and args {"checks", "A"}, the text
// "measuring {0}: {1}" becomes "measuring checks: A". Arguments are inserted exactly as given,
// with no number formatting, so callers pass texts that are already formatted.
juce::String tr (Lang lang, const juce::String& key, const juce::StringArray& args)
{
    // This first use makes table() build the map if nothing has asked for it yet.
    const auto& rows = table();
    // The key must match exactly, case included, since juce::String comparison is case-sensitive:
    // "U.dB" does not find "u.dB".
    const auto row = rows.find (key);
    // An unknown key comes back in angle brackets rather than as an empty text, so a missing row
    // shows up on screen: "xyz" gives "<xyz>". No argument is substituted into it, and the
    // language plays no part.
    if (row == rows.end())
        return "<" + key + ">";

    // lang is compared only with kRussian, so every other value, including one outside 0 and 1,
    // selects the English column (the pair's second). fromUTF8 gets no length here, so it reads up
    // to a terminating zero byte, which each literal in the table ends with.
    auto text = juce::String::fromUTF8 (lang == kRussian ? row->second.first : row->second.second);
    // Placeholders are handled in order of their numbers, and every occurrence of each is
    // replaced. A placeholder with no matching argument stays as written, so tr with "st.rate" and
    // args {"48"} gives "48 kHz, block {1}" in English. Arguments beyond the highest placeholder
    // change nothing, and a row without placeholders, such as "u.dB", is returned as it is
    // whatever args holds.
    for (int i = 0; i < args.size(); ++i)
        text = text.replace ("{" + juce::String (i) + "}", args[i]);
    // The result is a new juce::String, and no call ever changes the table itself.
    return text;
}

} // namespace kelvo::ui
