/*
 * Acts on the form and its dialogs from the test's own thread and reads back what they show. Keys
 * are posted and clicks and drops are sent; then the queue is drained, so their effects are in
 * place when a helper returns. A modal window holds up the call that opens it, so AnswerModal
 * leaves a Modal record in the shared pointer watched, and a timer callback run by the modal loop
 * finds the window, notes it and closes it. The two program runners share the building of the
 * command line and the wait for the exit code.
 */
#include "Win32TestSupport.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "PlatformStream.h"
#include "WideText.h"

namespace {
// Posted key messages do not change the thread's key state, which shortcut handling reads for
// Ctrl, Shift and Alt. So the state is set by hand, the messages are taken while it holds, and the
// three saved bytes go back afterwards.
void PostKey(HWND target, WPARAM key, bool ctrl, bool shift, bool alt,
             const std::function<void()>& take) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE saved[3] = {keys[VK_CONTROL], keys[VK_SHIFT], keys[VK_MENU]};
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
    // Windows sends F10, and keys pressed with Alt, as system keys.
    const UINT down = alt || key == VK_F10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = alt || key == VK_F10 ? WM_SYSKEYUP : WM_KEYUP;
    const LPARAM altBit = alt ? (1 << 29) : 0;
    PostMessageW(target, down, key, 1 | altBit);
    // Bit 30 says the key was down before and bit 31 that it is being released; the low 1 is the
    // repeat count.
    PostMessageW(target, up, key, 1 | altBit | (1 << 30) | (LPARAM(1) << 31));
    // The queue must be drained here: once the modifiers are put back, the handlers would see a
    // plain key.
    take();
    keys[VK_CONTROL] = saved[0];
    keys[VK_SHIFT] = saved[1];
    keys[VK_MENU] = saved[2];
    SetKeyboardState(keys);
}
} // namespace

void PressKey(TForm1& form, HWND target, WPARAM key, bool ctrl, bool shift, bool alt) {
    PostKey(target, key, ctrl, shift, alt, [&form] { form.ProcessMessages(); });
}

void PressKeyInDialog(HWND dialog, HWND target, WPARAM key, bool ctrl) {
    PostKey(target, key, ctrl, false, false, [dialog] { PumpDialog(dialog); });
}

// IsDialogMessageW handles Tab, Enter, Escape and the like itself; a message it took must not be
// dispatched a second time.
void PumpDialog(HWND dialog) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (IsDialogMessageW(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The memory stays the clipboard's, so it is unlocked but not freed.
        text = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ClickButton(TForm1& form, int id) {
    // The rectangle is asked for by position, not by command, so the id is turned into an index
    // first; -1 means no such button.
    const LRESULT index = SendMessageW(form.ToolBar1, TB_COMMANDTOINDEX, WPARAM(id), 0);
    ASSERT_GE(index, 0) << "no button " << id;
    RECT area;
    ASSERT_TRUE(SendMessageW(form.ToolBar1, TB_GETITEMRECT, WPARAM(index), LPARAM(&area)));
    const LPARAM at = MAKELPARAM((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    SendMessageW(form.ToolBar1, WM_MOUSEMOVE, 0, at);
    SendMessageW(form.ToolBar1, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(form.ToolBar1, WM_LBUTTONUP, 0, at);
    form.ProcessMessages();
}

void DropFiles(TForm1& form, const std::vector<std::string>& paths) {
    // A drop list ends each name with a null and the list with one more: "a" and "b" become a,
    // null, b, null, null, which is 10 bytes after the header.
    std::wstring names;
    for (const std::string& path : paths)
        names += Wide(path) + L'\0';
    names += L'\0';
    const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives zeroed memory, so the drop point and the fields not set below are zero.
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    ASSERT_NE(memory, nullptr);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    // The window takes the drop and lets the memory go (DragFinish).
    SendMessageW(form.Memo1, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    form.ProcessMessages();
}

std::string WindowTextOf(HWND window) {
    // One more than the length, for the null GetWindowTextW writes; the resize then cuts to the
    // count copied, which may be less than the length foretold.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return Utf8(text);
}

std::vector<std::string> MenuTexts(HMENU menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            texts.push_back("-");
            continue;
        }
        // Room for 255 characters and the null; a longer text is cut.
        wchar_t text[256] = {};
        GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
        texts.push_back(Utf8(text));
    }
    return texts;
}

bool MenuChecked(HMENU menu, int id) {
    return (GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
}

bool ButtonChecked(const TForm1& form, int id) {
    return SendMessageW(form.ToolBar1, TB_ISBUTTONCHECKED, WPARAM(id), 0) != 0;
}

// Sends the form the request a tooltip makes before it shows, so no mouse has to hover. When the
// form sets no text the pointer stays null and the hint is empty.
std::string HintOf(TForm1& form, int id) {
    NMTTDISPINFOW info = {};
    info.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageW(form.ToolBar1, TB_GETTOOLTIPS, 0, 0));
    info.hdr.idFrom = UINT_PTR(id);
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(form.Handle, WM_NOTIFY, WPARAM(id), reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? Utf8(info.lpszText) : "";
}

int IdOf(const char* name, int item) {
    const OptionRow* row = RowNamed(name);
    return row ? TForm1::CommandId(*row, item) : -1;
}

namespace {
struct Modal {
    std::wstring className;
    std::function<void(HWND)> answer;
    Seen seen;
};
// A timer callback gets no pointer of the caller's, so the record is reached from here. It lives
// on AnswerModal's stack, hence the reset to null once act returns; one watch runs at a time.
Modal* watched = nullptr;

// Returning FALSE ends the enumeration at the first match. Hidden windows are passed over, so a
// box still being built is left for a later tick.
BOOL CALLBACK FindModal(HWND window, LPARAM found) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (!IsWindowVisible(window) || watched->className != name) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void CALLBACK WatchModal(HWND, UINT, UINT_PTR timer, DWORD) {
    if (!watched || watched->seen.shown) return;
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindModal, reinterpret_cast<LPARAM>(&window));
    if (!window) return;
    // The timer goes before the answer runs, since an answer may pump messages and would let the
    // next tick in; shown guards against the same.
    KillTimer(nullptr, timer);
    Seen& seen = watched->seen;
    seen.shown = true;
    seen.className = Utf8(watched->className);
    seen.caption = WindowTextOf(window);
    GetWindowRect(window, &seen.frame);
    // A message box keeps its text in the static control 0xFFFF.
    if (HWND text = GetDlgItem(window, 0xFFFF)) seen.text = WindowTextOf(text);
    if (watched->className == L"#32768")
        seen.menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    if (watched->answer) {
        // A given answer replaces the default closing, so it has to end the window itself or act
        // does not return.
        watched->answer(window);
    } else if (watched->className == L"#32768") {
        EndMenu();
    } else {
        // Posted, not sent, so this callback is finished before the box closes.
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
}
} // namespace

Seen AnswerModal(const std::wstring& className, const std::function<void()>& act,
                 const std::function<void(HWND)>& answer) {
    Modal modal{className, answer, {}};
    watched = &modal;
    // With no window the timer's messages go to the thread's queue, where the modal loop
    // dispatches them to WatchModal about every 20 ms. The id returned is the one to kill.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchModal);
    act();
    // Needed when act opened nothing that matched; shown is then still false.
    KillTimer(nullptr, timer);
    watched = nullptr;
    return modal.seen;
}

std::string ScreenPicture(HWND window, size_t& colours) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Twenty turns of 20 ms give the window at least 400 ms to draw, with its messages served in
    // between.
    for (int turn = 0; turn < 20; ++turn) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
    RECT area;
    GetWindowRect(window, &area);
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info = {};
    // A negative height stores the top row first. At 32 bits a pixel the rows need no padding, so
    // the bits can be counted and written as one block.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    // Copied from the screen, so whatever covers the window is in the picture too.
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    const auto* pixels = static_cast<const uint32_t*>(bits);
    colours = std::set<uint32_t>(pixels, pixels + size_t(width) * size_t(height)).size();

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof(BITMAPINFOHEADER);
    // The two headers take 14 + 40 = 54 bytes, so a picture of 100 by 50 gives 54 + 20000 = 20054.
    file.bfSize = file.bfOffBits + DWORD(width * height * 4);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    bytes.append(static_cast<const char*>(bits), size_t(width) * size_t(height) * 4);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bytes;
}

// Wine shows the Linux root as drive Z: by default, so "/build/cli" becomes "Z:\build\cli".
std::string ProgramPath(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

namespace {
// The quotes keep blanks inside an argument. Quotes within it are not escaped, so arguments must
// hold none, nor end in a backslash.
std::wstring CommandLineOf(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring command = L"\"" + Wide(program) + L"\"";
    for (const std::string& argument : arguments)
        command += L" \"" + Wide(argument) + L"\"";
    return command;
}

// A start of a process whose standard output and error go to out and err.
STARTUPINFOW WritingTo(HANDLE out, HANDLE err) {
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = out;
    start.hStdError = err;
    return start;
}

// Waits without a limit and closes both handles, so the process record is spent afterwards.
int ExitCodeOnceEnded(const PROCESS_INFORMATION& process) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return int(code);
}
} // namespace

std::string RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       int& exitCode) {
    // CreateProcessW may write into the command line, so it needs a buffer of its own.
    std::wstring command = CommandLineOf(program, arguments);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // The child inherits the inheritable handles; the reading end is kept to this side.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW start = WritingTo(writeEnd, nul);
    PROCESS_INFORMATION process = {};
    exitCode = -1;
    std::string output;
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &start, &process)) {
        // While this side holds a writing end, ReadFile would wait on after the child has ended.
        CloseHandle(writeEnd);
        writeEnd = nullptr;
        char buffer[4096];
        DWORD got = 0;
        // Reading comes before waiting: a child that fills the pipe blocks until it is read, and a
        // wait would then not end.
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            output.append(buffer, got);
        exitCode = ExitCodeOnceEnded(process);
    }
    if (writeEnd) CloseHandle(writeEnd);
    CloseHandle(readEnd);
    CloseHandle(nul);
    return output;
}

int RunProgramWritingTo(const std::string& program, const std::vector<std::string>& arguments,
                        HANDLE out) {
    std::wstring command = CommandLineOf(program, arguments);
    STARTUPINFOW start = WritingTo(out, out);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &process))
        return -1;
    return ExitCodeOnceEnded(process);
}

// The filter leaves other messages in the queue. With several quits waiting, the last code counts.
int TakeQuit() {
    MSG quit;
    int code = -1;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        code = int(quit.wParam);
    return code;
}

void FormTest::SetUp() {
    // Shown without being activated, so the test does not take the focus.
    ASSERT_TRUE(form.Show(SW_SHOWNOACTIVATE));
    form.ProcessMessages();
}

void FormTest::TearDown() {
    TakeQuit();
}

void FormTest::Touch(const std::string& name) const {
    const std::filesystem::path path = dir.Path() / PathOfText(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, "x");
}

// "a\nb" gives two lines and "a\n" gives "a" and an empty one, while an empty text gives no lines
// at all.
std::vector<std::string> FormTest::ListLines() const {
    std::vector<std::string> lines;
    std::string text = form.ListText();
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}
