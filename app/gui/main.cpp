// vellumo: the desktop program.
#include <iostream>
#include <string_view>

#include "Application.h"
#include "OptionTable.h"
#include "StartUp.h"
#include "TemporaryFile.h"
#include "VellumoVersion.h"

int main(int argc, char** argv) {
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    // Asked from a shell (the manual page is made from the help), these are
    // answered on standard output without a display or a window.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::cout << "vellumo " << kVellumoVersion << '\n';
            return 0;
        }
        if (argument == "--help") {
            for (const std::string& line : SwitchHelpLines())
                std::cout << line << '\n';
            return 0;
        }
    }
    TApplication app(argc, argv);
    return RunVellumo(app);
}
