// vellumo.exe: the desktop program on Windows.
#include <windows.h>

#include <shellapi.h>

#include "CommandLine.h"
#include "ConsoleText.h"
#include "StartUp.h"
#include "WideText.h"

namespace {
// A window program has a console only when its parent gives it one: the
// answer goes where standard output was sent, else to the parent's console
// (a console handle handed down is of use only once attached to it).
void PrintAnswer(const std::string& answer) {
    if (!ConsoleText::Write(GetStdHandle(STD_OUTPUT_HANDLE), answer) &&
        AttachConsole(ATTACH_PARENT_PROCESS))
        ConsoleText::Write(GetStdHandle(STD_OUTPUT_HANDLE), answer);
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The command line arrives as UTF-16, so names outside the code page
    // survive; the window takes them as UTF-8.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(words[i]));
    LocalFree(words);
    const std::string answer = ShellAnswer(arguments);
    if (!answer.empty()) {
        PrintAnswer(answer);
        return 0;
    }
    return RunVellumo(arguments);
}
