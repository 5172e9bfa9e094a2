// The user's hands on vellumo.exe from outside its process, for the Windows
// end-to-end test: starts the program, drops files on its list as a real
// HDROP in WM_DROPFILES, presses F10 and waits for the window to close.
//
//   DropOnWindow <program> [<argument>...] -- <path>...
// The exit code is the program's; 100 and up: the program could not be
// driven (not started, no window, no list, the drop not delivered, the
// window not closing).
#include <windows.h>

#include <shlobj.h>

#include <iostream>
#include <string>
#include <vector>

namespace {
constexpr int kNotDriven = 100;

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindForm(HWND window, LPARAM data) {
    auto* found = reinterpret_cast<Found*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process != found->process || std::wstring(name) != L"TForm1" || !IsWindowVisible(window))
        return TRUE;
    found->window = window;
    return FALSE;
}

// The DROPFILES block of paths, written into the program's memory, where
// the list takes it as a fixed global block: its address is the HDROP. (The
// block is not the program's to free: DragFinish's GlobalFree of it fails,
// which Wine, where the test runs, lets pass.)
WPARAM DropInto(HANDLE process, const std::vector<std::wstring>& paths) {
    std::wstring names;
    for (const std::wstring& path : paths)
        names += path + L'\0';
    names += L'\0';
    std::vector<char> block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* drop = reinterpret_cast<DROPFILES*>(block.data());
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(reinterpret_cast<const char*>(names.data()),
              reinterpret_cast<const char*>(names.data() + names.size()),
              block.data() + sizeof(DROPFILES));
    // The block stands past the start of the pages, as a heap block would.
    constexpr size_t kOffset = 64;
    auto* pages = static_cast<char*>(VirtualAllocEx(process, nullptr, kOffset + block.size(),
                                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!pages) return 0;
    SIZE_T written = 0;
    if (!WriteProcessMemory(process, pages + kOffset, block.data(), block.size(), &written) ||
        written != block.size())
        return 0;
    return reinterpret_cast<WPARAM>(pages + kOffset);
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring command;
    std::vector<std::wstring> paths;
    bool dropping = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (!dropping && argument == L"--" && i > 1) {
            dropping = true;
        } else if (dropping) {
            paths.push_back(argument);
        } else {
            command += (command.empty() ? L"" : L" ") + (L"\"" + argument + L"\"");
        }
    }
    if (command.empty() || paths.empty()) {
        std::cerr << "usage: DropOnWindow <program> [<argument>...] -- <path>...\n";
        return kNotDriven;
    }
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION program = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &program)) {
        std::cerr << "the program did not start: " << GetLastError() << "\n";
        return kNotDriven + 1;
    }
    // The window has been shown and its command line taken once the program
    // first waits for input with nothing left in its queue.
    WaitForInputIdle(program.hProcess, 120000);
    Found found = {program.dwProcessId, nullptr};
    for (int turn = 0; turn < 1200 && !found.window; ++turn) {
        if (WaitForSingleObject(program.hProcess, 0) == WAIT_OBJECT_0) break;
        EnumWindows(FindForm, reinterpret_cast<LPARAM>(&found));
        if (!found.window) Sleep(100);
    }
    HWND list = found.window ? FindWindowExW(found.window, nullptr, L"EDIT", nullptr) : nullptr;
    if (!list) {
        std::cerr << "the program shows no window with a list\n";
        TerminateProcess(program.hProcess, kNotDriven + 2);
        return kNotDriven + 2;
    }
    const WPARAM drop = DropInto(program.hProcess, paths);
    if (!drop || !PostMessageW(list, WM_DROPFILES, drop, 0)) {
        std::cerr << "the drop was not delivered\n";
        TerminateProcess(program.hProcess, kNotDriven + 3);
        return kNotDriven + 3;
    }
    // F10 comes as a system key, as the keyboard gives it.
    PostMessageW(list, WM_SYSKEYDOWN, VK_F10, 1);
    PostMessageW(list, WM_SYSKEYUP, VK_F10, 1 | (1 << 30) | (LPARAM(1) << 31));
    // A window that never closes is ended, so no copy of it is left behind
    // for the next run to find.
    if (WaitForSingleObject(program.hProcess, 240000) != WAIT_OBJECT_0) {
        std::cerr << "the window did not close\n";
        TerminateProcess(program.hProcess, kNotDriven + 4);
        return kNotDriven + 4;
    }
    DWORD code = 0;
    GetExitCodeProcess(program.hProcess, &code);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    return int(code);
}
