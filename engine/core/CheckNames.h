#pragma once

#include <array>
#include <cstddef>
#include <string_view>

/** The processing checks, one list: each check's id in the check document, its name in
    Russian (KelvoCli's console report) and English (the plug-in's window, with the Russian
    one), and its place, which is its row in the check document, in the console report and in
    the window's checks table. KelvoCli's checks, their report and document, the window's
    texts and its table all read this list, so a check is never spelt, counted or ordered two
    ways. The checks run in an order of their own, which the engine's runners keep
    (engine/checks/AllChecks.cpp): a check that another one reads runs before it. */
namespace kelvo::checks
{

/** One check: its id in documents, and its display names (UTF-8). */
struct CheckName
{
    const char* id;
    const char* ru;
    const char* en;
};

inline constexpr CheckName kFinite { "finite", "NaN/Inf на экстремальных сигналах", "NaN/Inf on extreme signals" };
inline constexpr CheckName kDeterminism { "determinism", "Повторяемость двух прогонов", "Run-to-run repeatability" };
inline constexpr CheckName kBlocks { "blocks", "Независимость от размера блока", "Block-size independence" };
inline constexpr CheckName kCrosstalk { "crosstalk", "Протечка L \xe2\x86\x92 R", "L \xe2\x86\x92 R leakage" };
inline constexpr CheckName kDenormals { "denormals", "Денормалы на затухании", "Denormals on decay" };
inline constexpr CheckName kAlloc { "alloc", "Выделения памяти в аудиопотоке", "Memory allocation on audio thread" };
inline constexpr CheckName kState { "state", "Сохранение и восстановление состояния", "State save and restore" };

/** Every check, in its place (the determinism check runs first, as the block and state
    checks take its value, but is listed second). */
inline constexpr std::array kAll { kFinite, kDeterminism, kBlocks, kCrosstalk, kDenormals, kAlloc, kState };

/** Where the check of id `id` stands in kAll; kAll.size() for an id that is not a check. */
constexpr size_t placeOf (std::string_view id)
{
    for (size_t i = 0; i < kAll.size(); ++i)
        if (id == kAll[i].id)
            return i;
    return kAll.size();
}

/** Where `check` stands in kAll. */
constexpr size_t placeOf (const CheckName& check)
{
    return placeOf (std::string_view (check.id));
}

/** Whether no two checks share an id. */
constexpr bool idsAreUnique()
{
    for (size_t i = 0; i < kAll.size(); ++i)
        if (placeOf (kAll[i]) != i)
            return false;
    return true;
}
static_assert (idsAreUnique(), "every check needs an id of its own");

} // namespace kelvo::checks
