#pragma once

#include <array>

/** The processing checks by name: the id a check document writes for each, and its name in
    Russian (KelvoCli's console report) and English (the plug-in's window, with the Russian
    one). One list, in the order the check document lists them, so that the checks, the
    window's table and its texts never spell a check two ways. */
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

/** Every check, in the order of the check document (the determinism check runs first, as the
    block check takes its value, but is listed second). */
inline constexpr std::array kAll { kFinite, kDeterminism, kBlocks, kCrosstalk, kDenormals, kAlloc, kState };

} // namespace kelvo::checks
