// The common dialogs of the menu's commands, through the shell's file
// dialog: files to add, several at once, and a folder.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The files chosen (UTF-8 paths), none when cancelled. The dialog offers the
// PDF and KOMPAS documents (kAddFilesFilter), then every file.
std::vector<std::string> ChooseFilesBox(HWND owner, const std::string& caption);
// The folder chosen, starting at current when it names one; empty when
// cancelled.
std::string ChooseFolderBox(HWND owner, const std::string& caption, const std::string& current);
