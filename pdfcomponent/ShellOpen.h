// Asks the desktop to open a file with the program it associates with the
// file's type, as a double click would.
#pragma once

#include <string>

// Starts the desktop's opener (xdg-open) for the path and returns at once
// without waiting for it; the path is passed as one argument, never through a
// shell. A failure to start it is not reported.
void ShellOpenFile(const std::string& path);
