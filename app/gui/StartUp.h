// The program's main routine once the application object exists.
#pragma once

class TApplication;

// Lets one copy run: a second start says so in a message box and ends with
// exit code 1. Otherwise sets the title, shows the main window Form1 with the
// command line and runs the message loop until the window closes.
int RunVellumo(TApplication& app);
