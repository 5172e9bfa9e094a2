// The run log window "Журнал": the log of the last run in a read-only edit of
// a fixed-pitch font, whose text can be selected and copied, and the buttons
// "Открыть папку", "Копировать" and "Закрыть". A modal dialog made in memory,
// resizable, at most the monitor's work area.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The dialog's controls, for whoever drives it by messages.
inline constexpr int kLogTextId = 301;
inline constexpr int kOpenFolderId = 302;
inline constexpr int kCopyLogId = 303;
inline constexpr int kCloseLogId = IDCANCEL; // Esc closes it too

// Modal over owner until closed; text: lines ended by "\n". openFolder is
// called for "Открыть папку", which is disabled when canOpen is false.
void ShowRunLogBox(HWND owner, const std::string& text, bool canOpen,
                   const std::function<void()>& openFolder);
