/*
 * Shows a text in a modal dialog whose controls are created by code and sized by the window's DPI.
 * ShowRunLogBox fills a LogRequest on its stack and passes its address to LogProc, which keeps it
 * in DWLP_USER for the later messages. WM_INITDIALOG makes the fonts and controls, fits the frame
 * to the text and lays the controls out; WM_DESTROY deletes the fonts. The request stays valid
 * throughout because the modal call returns only after the dialog has ended.
 */
#include "RunLogDialog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "WideText.h"
#include "WindowLogic.h"

namespace {
// What the dialog procedure needs between messages. openFolder points at the caller's function and
// is not owned; the fonts are null until Create makes them.
struct LogRequest {
    std::wstring text; // with CRLF line ends, as the edit control takes them
    bool canOpen = false;
    const std::function<void()>* openFolder = nullptr;
    HFONT font = nullptr;   // the log's fixed-pitch font
    HFONT uiFont = nullptr; // the buttons'
};

// GetDpiForWindow gives 0 for an invalid window; 96 stands in, so no size is scaled to nothing.
int Dpi(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return int(dpi ? dpi : 96);
}

// Sizes are written for 96 DPI: 8 pixels become 12 at 144 DPI.
int Scaled(HWND window, int pixels) {
    return MulDiv(pixels, Dpi(window), 96);
}

// A dialog template of no controls, which WM_INITDIALOG creates: the
// template's own units would size them by the dialog font, not the DPI.
std::vector<WORD> EmptyTemplate() {
    // Zeroed words leave the position, the size and the count of controls at 0; PlaceFrame sets
    // the real frame later.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    // The style is written before anything is appended, since an insert may move the words and
    // leave this pointer dangling.
    dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    words.insert(words.end(), {0, 0}); // no menu, the dialog class
    const std::wstring caption = Wide(kLogCaption);
    words.insert(words.end(), caption.begin(), caption.end());
    // The zero ends the caption. No font fields follow it, because the style lacks DS_SETFONT.
    words.push_back(0);
    return words;
}

HFONT LogFont(HWND window) {
    // Fixed pitch keeps the columns of the table of formats in line; where
    // there is no Consolas, the font mapper takes another fixed-pitch face.
    LOGFONTW face = {};
    // Ten points at the window's DPI, negative to ask for the height of the characters rather than
    // of the cell: -13 at 96 DPI.
    face.lfHeight = -MulDiv(10, Dpi(window), 72);
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy_s(face.lfFaceName, L"Consolas");
    return CreateFontIndirectW(&face);
}

HFONT ButtonFont(HWND window) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    const UINT system = GetDpiForSystem();
    // The metrics are for the system's DPI and are rescaled to the window's: a height of -12 at 96
    // becomes -18 at 144.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, Dpi(window), int(system ? system : 96));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Layout, PlaceFrame and the smallest window size all take the button from here, so they agree on
// the room it needs.
SIZE ButtonSize(HWND dialog) {
    return {Scaled(dialog, 110), Scaled(dialog, 26)};
}

void Layout(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    const int margin = Scaled(dialog, 8);
    const SIZE button = ButtonSize(dialog);
    const int buttonsTop = client.bottom - margin - button.cy;
    // The edit takes what the button row leaves, with one margin above it and one below. In a very
    // small window the sizes stop at 0 instead of going negative.
    MoveWindow(GetDlgItem(dialog, kLogTextId), margin, margin,
               std::max(0, int(client.right) - 2 * margin), std::max(0, buttonsTop - 2 * margin),
               TRUE);
    // The buttons go from right to left, so the closing one stands at the right edge; at 96 DPI
    // each next one starts 118 pixels further left.
    int x = client.right - margin - button.cx;
    for (int id : {kCloseLogId, kCopyLogId, kOpenFolderId}) {
        MoveWindow(GetDlgItem(dialog, id), x, buttonsTop, button.cx, button.cy, TRUE);
        x -= button.cx + margin;
    }
}

// The frame that shows the text whole where it can, within the work area of
// the owner's monitor, centred over the owner.
void PlaceFrame(HWND dialog, HWND owner, const LogRequest& request) {
    HDC dc = GetDC(dialog);
    // The text has to be measured in the font the edit shows it in. The former font goes back
    // before the DC is released.
    HGDIOBJ old = SelectObject(dc, request.font);
    RECT text = {};
    // DT_CALCRECT draws nothing and only grows the rectangle to the text; DT_NOPREFIX counts an
    // ampersand as a character.
    DrawTextW(dc, request.text.c_str(), int(request.text.size()), &text,
              DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int margin = Scaled(dialog, 8);
    const int scrollBars =
        GetSystemMetricsForDpi(SM_CXVSCROLL, UINT(Dpi(dialog))) + Scaled(dialog, 8);
    const SIZE button = ButtonSize(dialog);
    // The width is that of the text or of the button row, whichever is larger: at 96 DPI the row
    // needs 3 * 110 + 2 * 8 = 346 pixels, and the outer margins make it 362. The three margins in
    // the height lie above the edit, between it and the buttons, and below them.
    RECT frame = {
        0, 0, std::max(int(text.right) + scrollBars, int(3 * button.cx + 2 * margin)) + 2 * margin,
        int(text.bottom) + scrollBars + button.cy + 3 * margin};
    // Turns the wanted client area into the outer size, with the frame and caption of the dialog's
    // own styles.
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(dialog, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(dialog, GWL_EXSTYLE)));
    MONITORINFO monitor = {sizeof monitor, {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Cutting the size to the work area also keeps the upper bounds of the clamps below from
    // falling under the lower ones, which std::clamp requires.
    const int width = std::min(int(frame.right - frame.left), int(work.right - work.left));
    const int height = std::min(int(frame.bottom - frame.top), int(work.bottom - work.top));
    RECT over = work;
    if (owner) GetWindowRect(owner, &over);
    // Centred, then pushed back into the work area: over an owner from 100 to 900, a width of 400
    // starts at (1000 - 400) / 2 = 300.
    const int left = std::clamp(int(over.left + over.right - width) / 2, int(work.left),
                                int(work.right) - width);
    const int top = std::clamp(int(over.top + over.bottom - height) / 2, int(work.top),
                               int(work.bottom) - height);
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CopyToClipboard(HWND dialog, const std::wstring& text) {
    if (!OpenClipboard(dialog)) return;
    EmptyClipboard();
    // The extra character is the ending zero that CF_UNICODETEXT needs. The clipboard takes only
    // movable memory.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it took it.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}

// Controls start with no size; Layout places them by their ids.
HWND AddControl(HWND dialog, const wchar_t* kind, const std::string& text, DWORD style,
                DWORD extended, int id, HFONT font) {
    HWND control = CreateWindowExW(
        extended, kind, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0,
        dialog, reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

// The fonts come first: the controls are given them, and PlaceFrame measures the text with the
// log's one.
void Create(HWND dialog, LogRequest& request) {
    request.font = LogFont(dialog);
    request.uiFont = ButtonFont(dialog);
    HWND edit = AddControl(dialog, L"EDIT", "",
                           ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                               ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL,
                           WS_EX_CLIENTEDGE, kLogTextId, request.font);
    // A log of a folder of drawings passes the 32 K an edit holds by default.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(edit, request.text.c_str());
    AddControl(dialog, L"BUTTON", kOpenFolder, BS_PUSHBUTTON, 0, kOpenFolderId, request.uiFont);
    AddControl(dialog, L"BUTTON", kCopyLog, BS_PUSHBUTTON, 0, kCopyLogId, request.uiFont);
    AddControl(dialog, L"BUTTON", kCloseLog, BS_DEFPUSHBUTTON, 0, kCloseLogId, request.uiFont);
    EnableWindow(GetDlgItem(dialog, kOpenFolderId), request.canOpen);
    PlaceFrame(dialog, GetWindow(dialog, GW_OWNER), request);
    // Called outright, as no WM_SIZE comes when PlaceFrame happens to leave the size unchanged.
    Layout(dialog);
    SetFocus(edit);
    // An empty selection at the start, so the log opens with nothing marked.
    SendMessageW(edit, EM_SETSEL, 0, 0);
}

INT_PTR CALLBACK LogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it. Messages that come earlier, such as
    // WM_GETMINMAXINFO, must be handled without it.
    auto* request = reinterpret_cast<LogRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        Create(dialog, *reinterpret_cast<LogRequest*>(lParam));
        return FALSE; // the focus is set
    case WM_SIZE:
        Layout(dialog);
        return TRUE;
    case WM_GETMINMAXINFO: {
        // Room for the three buttons and a few lines.
        const SIZE button = ButtonSize(dialog);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        // At 96 DPI this is 390 by 130 pixels.
        limits->ptMinTrackSize = {3 * button.cx + Scaled(dialog, 60), 5 * button.cy};
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
        // The read-only log reads as text on the window's colour, not as a
        // greyed control.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kLogTextId)) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            // The WM_CTLCOLOR messages are among the few whose result a dialog procedure returns
            // directly, here the background brush. A system brush must not be deleted.
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
        }
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kOpenFolderId:
            (*request->openFolder)();
            return TRUE;
        case kCopyLogId:
            CopyToClipboard(dialog, request->text);
            return TRUE;
        case IDOK:
        // The title bar's close button arrives here too, as IDCANCEL.
        case kCloseLogId:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
        }
    case WM_DESTROY:
        // The request is missing if the dialog goes before WM_INITDIALOG was handled.
        if (request) {
            DeleteObject(request->font);
            DeleteObject(request->uiFont);
        }
        return FALSE;
    default:
        return FALSE;
    }
}
} // namespace

void ShowRunLogBox(HWND owner, const std::string& text, bool canOpen,
                   const std::function<void()>& openFolder) {
    LogRequest request{EditText(text), canOpen, &openFolder, nullptr, nullptr};
    const std::vector<WORD> dialog = EmptyTemplate();
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                            reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner, LogProc,
                            reinterpret_cast<LPARAM>(&request));
}
