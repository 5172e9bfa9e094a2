// The program's main routine on Windows.
#pragma once

#include <string>
#include <vector>

// Lets one copy run: a second start says so in a message box and ends with
// exit code 1. Otherwise shows the main window with the command line
// (UTF-8, after the program name) and runs the message loop until the
// window closes; the window's exit code is the program's.
int RunVellumo(const std::vector<std::string>& arguments);
