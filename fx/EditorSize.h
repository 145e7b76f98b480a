#pragma once

/** The editor's size limits, in one place: the host and the editor's corner resize it
    within them, and a size loaded with a saved session is brought within them. */
namespace kelvo::ui
{

inline constexpr int kEditorMinWidth = 1000, kEditorMinHeight = 625;
inline constexpr int kEditorMaxWidth = 1860, kEditorMaxHeight = 1160;

} // namespace kelvo::ui
