// vellumo.exe: the desktop program on Windows.
#include <windows.h>

#include <shellapi.h>

#include "StartUp.h"
#include "WideText.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // The command line arrives as UTF-16, so names outside the code page
    // survive; the window takes them as UTF-8.
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8(words[i]));
    LocalFree(words);
    return RunVellumo(arguments);
}
