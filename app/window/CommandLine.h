// The program's command line, as the window takes it when first shown and
// the console front takes it at once.
#pragma once

#include <string>
#include <vector>

class BatchCore;

// The switch whose next argument is the output folder ("Папка для
// результатов...").
inline constexpr char kOutputDirSwitch[] = "--output-dir";

// Switches turn their options on (never off), "--output-dir DIR" sets the
// output folder, and arguments with an accepted extension or naming an
// existing folder are dropped on the list, unchanged and in their order,
// after all switches were applied. An argument "--" ends the switches: later
// ones are only files and folders. True when something was dropped: the
// batch run is due.
bool ApplyCommandLine(BatchCore& core, const std::vector<std::string>& arguments);

// What the desktop program prints on standard output, before it makes any
// window, when a shell asks it for --help (the help box's lines) or
// --version; empty when neither is asked.
std::string ShellAnswer(const std::vector<std::string>& arguments);
