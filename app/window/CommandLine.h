// The program's command line, as the window takes it when first shown and
// the console front takes it at once.
#pragma once

#include <string>
#include <vector>

class BatchCore;

// Switches turn their options on (never off), and arguments with an accepted
// extension are dropped on the list, unchanged, after all switches were
// applied; with dropFolders, so are arguments naming an existing folder. An
// argument "--" ends the switches: later ones are only files. True when
// something was dropped: the batch run is due.
bool ApplyCommandLine(BatchCore& core, const std::vector<std::string>& arguments,
                      bool dropFolders = false);

// What the desktop program prints on standard output, before it makes any
// window, when a shell asks it for --help (the help box's lines) or
// --version; empty when neither is asked.
std::string ShellAnswer(const std::vector<std::string>& arguments);
