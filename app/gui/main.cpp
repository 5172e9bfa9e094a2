// vellumo: the desktop program.
#include <iostream>
#include <string>
#include <vector>

#include "Application.h"
#include "CommandLine.h"
#include "StartUp.h"
#include "TemporaryFile.h"

int main(int argc, char** argv) {
    // Asked from a shell (the manual page is made from the help), these are
    // answered on standard output without a display or a window.
    const std::string answer = ShellAnswer(std::vector<std::string>(argv + 1, argv + argc));
    if (!answer.empty()) {
        std::cout << answer;
        return 0;
    }
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    TApplication app(argc, argv);
    return RunVellumo(app);
}
