// vellumo.exe: the desktop program on Windows.
#include <windows.h>

#include <shellapi.h>

#include "CommandLine.h"
#include "StartUp.h"
#include "WideText.h"

namespace {
// A window program has a console only when its parent gives it one: the
// answer goes where standard output was sent, else to the parent's console.
void PrintAnswer(const std::string& answer) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
        out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(out, answer.data(), DWORD(answer.size()), &written, nullptr);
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
