/*
 * Carries the main window's Win32 messages to the window logic and puts what the logic asks for on
 * the controls. Show makes the window, the fonts and the controls in that order, then posts
 * kFirstShown so that the arguments are taken from the message loop. Tool buttons and menu items
 * carry command ids computed from the option table, and Command turns an id back into a row and an
 * item. ProcessMessages lets a run handle messages in the middle of its work, so the handlers here
 * can be entered while a run is still on the stack.
 */
#include "Unit1.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstring>

#include "FileDialogs.h"
#include "PasswordDialog.h"
#include "Resources.h"
#include "RunLogDialog.h"
#include "ToolbarPictures.h"
#include "WideText.h"

namespace {
constexpr wchar_t kClassName[] = L"TForm1";
// Posted to itself once the window has been shown the first time.
constexpr UINT kFirstShown = WM_APP + 1;
constexpr int kFirstCommand = 1000;

// A tool button's picture in the strips, whose pictures are in the order of
// the icons of the table.
int PictureOf(ToolIcon icon) {
    // Pictures count from 0 and icons that have one from 1, so the icon of value 1 takes picture
    // 0.
    return icon == ToolIcon::tiNone ? I_IMAGENONE : int(icon) - 1;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// The length leaves out the ending zero, hence the extra character. It may also be larger than the
// text, so the string is cut to what was really copied.
std::wstring WindowText(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

bool RegisterFormClass() {
    WNDCLASSEXW form = {};
    form.cbSize = sizeof form;
    form.lpfnWndProc = DefWindowProcW;
    form.hInstance = Instance();
    form.lpszClassName = kClassName;
    // A class registered by an earlier window of the process counts as success; registering it
    // twice would fail.
    if (GetClassInfoExW(Instance(), kClassName, &form)) return true;
    form.style = CS_HREDRAW | CS_VREDRAW;
    form.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(IDI_VELLUMO));
    // The title bar's icon drawn at its own size, not the large one shrunk.
    form.hIconSm = static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(IDI_VELLUMO),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour in place of a brush when 1 is added to its index.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassExW(&form) != 0;
}
} // namespace

// Opening a folder and choosing files or a folder go through callable members, set here to the
// system's own. No window exists until Show.
TForm1::TForm1(Automation& automation, std::filesystem::path programFolder,
               std::vector<std::string> arguments)
    : ShellOpenFolder([](const std::string& folder) {
          ShellExecuteW(nullptr, L"explore", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      }),
      FilesDialog(ChooseFilesBox), FolderDialog(ChooseFolderBox),
      logic_(*this, automation, std::move(programFolder)), arguments_(std::move(arguments)) {}

// The tip control finds a tool by its hwnd and uId, so adding and updating the tip must both start
// from this description. TTF_IDISHWND says that uId is the label's handle, and TTF_SUBCLASS lets
// the tip follow the label's mouse messages by itself.
TTTOOLINFOW TForm1::StatusTool() {
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle;
    tool.uId = reinterpret_cast<UINT_PTR>(Label1);
    tool.lpszText = const_cast<wchar_t*>(L"");
    return tool;
}

TForm1::~TForm1() {
    // Handle is null when the user has already closed the window. Otherwise the cleared pointer
    // sends WM_DESTROY to the default procedure, so no quit message is posted.
    if (Handle) {
        // The object goes, not the user's window: nothing is asked or ended.
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        DestroyWindow(Handle);
    }
    // These do not go with the window: the tip has no owner, the menu is not attached to a window,
    // and a tool bar does not destroy its image list. Destroying the menu takes its submenus
    // along.
    if (StatusTip) DestroyWindow(StatusTip);
    if (PopupMenu1) DestroyMenu(PopupMenu1);
    if (images_) ImageList_Destroy(images_);
    if (font_) DeleteObject(font_);
    if (boldFont_) DeleteObject(boldFont_);
}

// Ten ids a row: row 3, item 2 is 1000 + 30 + 2 = 1032. The row must be the table's own element,
// not a copy, because its address gives the index, and an item must lie in 0 to 9 or it would run
// into the next row.
int TForm1::CommandId(const OptionRow& row, int item) {
    return kFirstCommand + int(&row - OptionRows().data()) * 10 + item;
}

// False when the class or the window cannot be made; the object can then still be destroyed as
// usual.
bool TForm1::Show(int showCommand) {
    if (!RegisterFormClass()) return false;
    // The class's procedure is the default one, so a second window of the
    // class in the same process (the tests make many) gets its own object
    // through the creation parameter.
    Handle = CreateWindowExW(0, kClassName, Wide(kFormCaption).c_str(),
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                 WS_THICKFRAME | WS_CLIPCHILDREN,
                             CW_USEDEFAULT, CW_USEDEFAULT, kFormWidth, kFormHeight, nullptr,
                             nullptr, Instance(), nullptr);
    if (!Handle) return false;
    // The pointer is stored before the procedure is switched. Messages sent during creation go to
    // the class's default procedure and never reach this object.
    SetWindowLongPtrW(Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TForm1::WindowProc));
    dpi_ = GetDpiForWindow(Handle);
    if (dpi_ == 0) dpi_ = 96;
    // The DPI is known only once the window stands on a monitor, so it is created unscaled and
    // resized here: 600 pixels become 900 at 144 DPI.
    SetWindowPos(Handle, nullptr, 0, 0, Scaled(kFormWidth), Scaled(kFormHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CreateFonts();
    CreateControls();
    // Has to follow CreateControls, as view methods such as ShowOptions write to the menu and the
    // tool bar made there.
    logic_.ShowAll();
    Layout();
    ShowWindow(Handle, showCommand);
    UpdateWindow(Handle);
    PostMessageW(Handle, kFirstShown, 0, 0);
    return true;
}

int TForm1::Scaled(int pixels) const {
    return MulDiv(pixels, int(dpi_), 96);
}

// Runs again when the DPI changes. Controls keep the handle they were given, so the caller must
// send WM_SETFONT to each of them afterwards.
void TForm1::CreateFonts() {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW face = metrics.lfMessageFont;
    const UINT systemDpi = GetDpiForSystem();
    // The metrics are for the system's DPI, which may differ from that of the window's monitor.
    face.lfHeight = MulDiv(face.lfHeight, int(dpi_), int(systemDpi ? systemDpi : 96));
    if (font_) DeleteObject(font_);
    if (boldFont_) DeleteObject(boldFont_);
    font_ = CreateFontIndirectW(&face);
    face.lfWeight = FW_BOLD;
    boldFont_ = CreateFontIndirectW(&face);
}

// The controls are created with no size, and Layout places them. The tool bar gets its bold font
// in CreateToolBar, the others theirs near the end.
void TForm1::CreateControls() {
    CreateToolBar();
    Memo1 = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                            0, 0, 0, 0, Handle, nullptr, Instance(), nullptr);
    // A multi-line edit holds 32 K characters unless told otherwise; a
    // folder of drawings needs more.
    SendMessageW(Memo1, EM_SETLIMITTEXT, 0, 0);
    // Dropped files arrive as a message to the edit itself, so it is subclassed, with this object
    // as the reference data.
    SetWindowSubclass(Memo1, &TForm1::ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
    DragAcceptFiles(Memo1, TRUE);

    AdvSmoothProgressBar1 =
        CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 0, 0, 0,
                        Handle, nullptr, Instance(), nullptr);
    SetWindowSubclass(AdvSmoothProgressBar1, &TForm1::BarProc, 1,
                      reinterpret_cast<DWORD_PTR>(this));

    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX;
    Label3 = CreateWindowExW(0, L"STATIC", Wide(kCountCaption).c_str(), label, 0, 0, 0, 0, Handle,
                             nullptr, Instance(), nullptr);
    Label2 =
        CreateWindowExW(0, L"STATIC", L"", label, 0, 0, 0, 0, Handle, nullptr, Instance(), nullptr);
    // The status line keeps the window's width: a summary too long for it
    // ends in an ellipsis, and the label's tool tip shows it whole (a static
    // control tells the tip of the mouse only with SS_NOTIFY).
    Label1 = CreateWindowExW(0, L"STATIC", L"", label | SS_ENDELLIPSIS | SS_NOTIFY, 0, 0, 0, 0,
                             Handle, nullptr, Instance(), nullptr);
    // The tip is nobody's popup: a tip owned by the window (itself kept on
    // top) takes the window out of the top band under Wine.
    StatusTip = CreateWindowExW(
        0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(), nullptr);
    // The label must exist by now, since its handle identifies the tool.
    TTTOOLINFOW tool = StatusTool();
    SendMessageW(StatusTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    for (HWND control : {Memo1, AdvSmoothProgressBar1, Label3, Label2, Label1})
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    CreatePopupMenu();
}

void TForm1::CreateToolBar() {
    ToolBar1 = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                   CCS_NODIVIDER | CCS_TOP,
                               0, 0, 0, 0, Handle, nullptr, Instance(), nullptr);
    // Tells the control which version of TBBUTTON it will be given; it must come before any button
    // is added.
    SendMessageW(ToolBar1, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(ToolBar1, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), FALSE);
    LoadPictures();

    std::vector<TBBUTTON> buttons;
    // One slot for each row of the table, on the tool bar or not, so that Notify can use the row's
    // index directly. The tips are given pointers into these strings, so they have to stay in a
    // member.
    hints_.assign(OptionRows().size(), L"");
    for (const OptionRow& row : OptionRows()) {
        TBBUTTON button = {};
        if (!OnToolBar(row)) continue;
        if (row.kind == RowKind::rkSeparator) {
            button.fsStyle = BTNS_SEP;
        } else {
            button.iBitmap = PictureOf(row.icon);
            button.idCommand = CommandId(row);
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BYTE(row.kind == RowKind::rkCheck ? BTNS_CHECK : BTNS_BUTTON);
            // No label on the button, only the picture; its name is shown by the tip.
            button.iString = -1;
            hints_[size_t(&row - OptionRows().data())] = Wide(HintText(row));
        }
        buttons.push_back(button);
    }
    SendMessageW(ToolBar1, TB_ADDBUTTONSW, buttons.size(),
                 reinterpret_cast<LPARAM>(buttons.data()));
    SendMessageW(ToolBar1, TB_AUTOSIZE, 0, 0);
}

void TForm1::LoadPictures() {
    HIMAGELIST images = LoadToolbarPictures(Instance(), dpi_, kToolIconCount);
    // The bar gets the new list before the old one is destroyed, so it never draws from a list
    // that is gone.
    SendMessageW(ToolBar1, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    if (images_) ImageList_Destroy(images_);
    images_ = images;
}

void TForm1::CreatePopupMenu() {
    // With :: this is the Win32 function; the bare name would call this method again.
    PopupMenu1 = ::CreatePopupMenu();
    submenus_.clear();
    for (const OptionRow& row : OptionRows()) {
        // A row of level above 0 goes into the submenu opened last, any other into the menu
        // itself. Rows therefore have to follow their submenu's row in the table.
        HMENU menu = row.level > 0 && !submenus_.empty() ? submenus_.back() : PopupMenu1;
        switch (row.kind) {
        case RowKind::rkSeparator:
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case RowKind::rkSubmenu:
            submenus_.push_back(::CreatePopupMenu());
            AppendMenuW(PopupMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(submenus_.back()),
                        Wide(row.caption).c_str());
            // Only the first submenu is kept under this name; submenus_ holds them all in table
            // order.
            if (!MIConvParams) MIConvParams = submenus_.back();
            break;
        case RowKind::rkRadio:
            // The items of a group get consecutive ids, which ShowOptions needs to mark one of
            // them as a range.
            for (size_t i = 0; i < row.radio.captions.size(); ++i)
                AppendMenuW(menu, MF_STRING, UINT_PTR(CommandId(row, int(i))),
                            Wide(row.radio.captions[i]).c_str());
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            break;
        case RowKind::rkCheck:
        case RowKind::rkCommand:
            // A row without a caption gets no menu item.
            if (row.caption)
                AppendMenuW(menu, MF_STRING, UINT_PTR(CommandId(row)), Wide(ItemText(row)).c_str());
            break;
        }
    }
}

void TForm1::Layout() {
    // Show resizes the window before the controls exist, and that already sends WM_SIZE here.
    if (!Handle || !Memo1) return;
    RECT client;
    GetClientRect(Handle, &client);
    const int width = client.right;
    // The bar works out its own height from its pictures and font, so it is resized before it is
    // measured.
    SendMessageW(ToolBar1, TB_AUTOSIZE, 0, 0);
    RECT bar;
    GetWindowRect(ToolBar1, &bar);
    const int top = bar.bottom - bar.top;

    HDC dc = GetDC(Handle);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    SIZE caption, digits;
    const std::wstring count = Wide(kCountCaption);
    GetTextExtentPoint32W(dc, count.c_str(), int(count.size()), &caption);
    // Room for six digits is kept whatever the count, so the status beside it does not shift as
    // the number grows.
    GetTextExtentPoint32W(dc, L"000000", 6, &digits);
    SelectObject(dc, old);
    ReleaseDC(Handle, dc);

    const int line = metrics.tmHeight + Scaled(4);
    const int progress = Scaled(18);
    // The rows are stacked from the bottom. With a client height of 400 at 96 DPI and text 15
    // high, the status line starts at 400 - 19 = 381 and the bar at 363; the list gets what
    // remains under the tool bar.
    const int statusTop = client.bottom - line;
    const int progressTop = statusTop - progress;
    // In a window too low for everything the list shrinks to 0, never to a negative height.
    MoveWindow(Memo1, 0, top, width, progressTop - top > 0 ? progressTop - top : 0, TRUE);
    MoveWindow(AdvSmoothProgressBar1, 0, progressTop, width, progress, TRUE);
    int x = Scaled(4);
    const int textTop = statusTop + Scaled(2);
    MoveWindow(Label3, x, textTop, caption.cx, metrics.tmHeight, TRUE);
    x += caption.cx;
    MoveWindow(Label2, x, textTop, digits.cx, metrics.tmHeight, TRUE);
    x += digits.cx + Scaled(8);
    // A status longer than the window wraps in its tip.
    SendMessageW(StatusTip, TTM_SETMAXTIPWIDTH, 0, width);
    MoveWindow(Label1, x, textTop, width - x - Scaled(4) > 0 ? width - x - Scaled(4) : 0,
               metrics.tmHeight, TRUE);
}

// ProcessMessages sends its messages through here, so the keys work the same during a run. Only
// keys meant for this window or its children are looked at first; those of a dialog pass straight
// on.
void TForm1::Dispatch(MSG& message) {
    const bool key = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    if ((key || message.message == WM_KEYUP) && Handle &&
        (message.hwnd == Handle || IsChild(Handle, message.hwnd))) {
        // The context-menu key opens the window's menu, not the list's own
        // edit menu; its release is the key's too.
        if (message.wParam == VK_APPS) {
            // Opened on the press alone. -1 is the position Windows itself uses for a menu asked
            // for from the keyboard.
            if (message.message == WM_KEYDOWN) OpenPopupMenu(-1);
            return;
        }
        // The logic sees the key first, and the control with the focus still gets it below, except
        // for F10.
        if (key) FormKeyDown(message.wParam);
        // F10 is a run's key with or without Shift: the controls never see it,
        // so it opens neither a context menu (Shift+F10) nor the menu bar's
        // keyboard mode (F10 alone).
        if (key && message.wParam == VK_F10) return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void TForm1::FormKeyDown(WPARAM key) {
    // A negative state means that Ctrl was down when this key message was taken from the queue.
    logic_.KeyDown(int(key), GetKeyState(VK_CONTROL) < 0);
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // There is no object while the destructor destroys the window, and the default procedure is
    // enough then.
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->Receive(message, wParam, lParam);
}

// Cases that return have dealt with the message; those that break leave it to the default
// procedure at the end.
LRESULT TForm1::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kFirstShown:
        logic_.FirstShown(arguments_);
        return 0;
    case WM_COMMAND:
        // Controls send their handle in lParam and menu items send 0, so a menu command is never
        // taken for the list's.
        if (reinterpret_cast<HWND>(lParam) == Memo1 && lParam) {
            if (HIWORD(wParam) == EN_CHANGE) logic_.ListChanged();
            return 0;
        }
        if (LOWORD(wParam) >= kFirstCommand) Command(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        Notify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
        return 0;
    case WM_CONTEXTMENU: {
        const auto owner = reinterpret_cast<HWND>(wParam);
        // The list is not among these windows, so a right click there keeps the edit's own menu.
        if (owner == ToolBar1 || owner == AdvSmoothProgressBar1 ||
            (owner == Handle && lParam == -1)) {
            OpenPopupMenu(lParam);
            return 0;
        }
        break;
    }
    case WM_SETCURSOR:
        // Children ask their parent before they set a cursor, and TRUE stops them, so the wait
        // cursor also holds over the list.
        if (waitCursor_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    // Windows uses the low four bits of wParam for itself, so they are masked off before the
    // comparison.
    case WM_SYSCOMMAND:
        // Alt pressed and released with no other key between: the window has
        // no menu bar to enter, so its pop-up menu opens in its place (an Alt
        // combination, such as Alt+F4, comes otherwise and acts as ever).
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) {
            OpenPopupMenu(-1);
            return 0;
        }
        break;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_DPICHANGED: {
        // Set first, because the fonts, the pictures and Layout all scale by it.
        dpi_ = HIWORD(wParam);
        CreateFonts();
        for (HWND control : {Memo1, AdvSmoothProgressBar1, Label3, Label2, Label1})
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        SendMessageW(ToolBar1, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_), TRUE);
        LoadPictures();
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        // The suggested rectangle is the system's, already scaled for the new DPI.
        SetWindowPos(Handle, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        return 0;
    }
    case WM_CLOSE:
        // A run that pumps messages goes on under this handler; the core
        // closes the window when it is through.
        if (!logic_.CloseQuery()) return 0;
        // Comes before the window is destroyed, while the controls can still be read.
        logic_.Closing();
        DestroyWindow(Handle);
        return 0;
    case WM_DESTROY:
        // Close, Dispatch and the destructor test Handle, and a null one keeps them away from the
        // destroyed window.
        Handle = nullptr;
        PostQuitMessage(logic_.ExitCode());
        return 0;
    default:
        break;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR self) {
    if (message == WM_DROPFILES) {
        // Dropped releases the drop handle, so the message must not go on to the edit's own
        // procedure.
        reinterpret_cast<TForm1*>(self)->Dropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR) {
    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_PAINT) {
        // The bar draws itself; its per cent goes on top.
        RECT area;
        GetClientRect(window, &area);
        const std::wstring text = WindowText(window);
        // The bar's own painting has already validated the area, so BeginPaint would give nothing
        // to draw on; a plain window DC does.
        HDC dc = GetDC(window);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), int(text.size()), &area,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    return result;
}

void TForm1::Command(int id) {
    // The reverse of CommandId: 1032 gives row 3 and item 2. Ids past the end of the table are
    // ignored.
    const size_t index = size_t(id - kFirstCommand) / 10;
    if (index >= OptionRows().size()) return;
    logic_.Choose(OptionRows()[index], (id - kFirstCommand) % 10);
}

void TForm1::Notify(const NMHDR& header, LPARAM lParam) {
    if (header.code != TTN_GETDISPINFOW) return;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    // An id below kFirstCommand wraps round to a huge number here; the next test turns it away
    // before the index is used.
    const size_t index = size_t(header.idFrom - kFirstCommand) / 10;
    if (header.idFrom < UINT_PTR(kFirstCommand) || index >= hints_.size()) return;
    info->lpszText = const_cast<wchar_t*>(hints_[index].c_str());
}

void TForm1::OpenPopupMenu(LPARAM at) {
    // These macros keep the sign, which matters on a monitor to the left of or above the primary
    // one, where coordinates are negative.
    POINT point = {GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) { // from the keyboard: below the tool bar's corner
        RECT area;
        GetWindowRect(ToolBar1, &area);
        point = {area.left, area.bottom};
    }
    // Unless its window is in the foreground, the menu would stay open when the user clicks
    // elsewhere. The empty message posted afterwards belongs to the same remedy.
    SetForegroundWindow(Handle);
    // The choice does not come back from this call but as WM_COMMAND to the window.
    TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, Handle,
                   nullptr);
    PostMessageW(Handle, WM_NULL, 0, 0);
}

void TForm1::Dropped(HDROP drop) {
    std::vector<std::string> paths;
    // 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(size_t(DragQueryFileW(drop, i, nullptr, 0)) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), UINT(path.size())));
        paths.push_back(Utf8(path));
    }
    // The paths are copied by now, so the handle is released before the logic starts on them.
    DragFinish(drop);
    logic_.Dropped(paths);
}

std::string TForm1::ListText() const {
    std::string text = Utf8(WindowText(Memo1));
    // The edit ends its lines with CRLF and the logic gets plain "\n"; SetListText converts the
    // other way.
    std::erase(text, '\r');
    return text;
}

void TForm1::SetListText(const std::string& text) {
    // A multi-line edit sends no EN_CHANGE for text set like this, so ListChanged is not called
    // back from here.
    SetWindowTextW(Memo1, EditText(text).c_str());
}

void TForm1::SelectWholeList() {
    SendMessageW(Memo1, EM_SETSEL, 0, -1);
}

void TForm1::SetStatusText(const std::string& text) {
    // Kept in a variable that can be written to, because the tool's text pointer is not const.
    std::wstring wide = Wide(text);
    SetWindowTextW(Label1, wide.c_str());
    TTTOOLINFOW tool = StatusTool();
    tool.lpszText = wide.data();
    SendMessageW(StatusTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // An optional listener, told after the label and its tip have the new text.
    if (OnStatus) OnStatus(text);
}

void TForm1::SetCountText(const std::string& text) {
    SetWindowTextW(Label2, Wide(text).c_str());
}

void TForm1::ShowProgress(int position, int maximum, const std::string& text) {
    // The range goes first, since the bar limits a position to the range it has at that moment.
    SendMessageW(AdvSmoothProgressBar1, PBM_SETRANGE32, 0, maximum);
    SendMessageW(AdvSmoothProgressBar1, PBM_SETPOS, WPARAM(position), 0);
    // The bar keeps its text as its window text, which BarProc draws.
    SetWindowTextW(AdvSmoothProgressBar1, Wide(text).c_str());
    InvalidateRect(AdvSmoothProgressBar1, nullptr, TRUE);
}

void TForm1::ShowTaskbarProgress(int position, int maximum) {
    dwProgressBar1.Show(Handle, position, maximum);
}

void TForm1::SetWaitCursor(bool wait) {
    waitCursor_ = wait;
    // Changes the cursor at once; the flag makes WM_SETCURSOR keep it when the mouse moves.
    SetCursor(LoadCursorW(nullptr, wait ? IDC_WAIT : IDC_ARROW));
}

// Empties the queue and returns without waiting for more.
void TForm1::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit belongs to the loop outside the run.
            PostQuitMessage(int(message.wParam));
            break;
        }
        Dispatch(message);
    }
}

void TForm1::Close() {
    // Posted, so the caller finishes first and the close then takes the same path through
    // CloseQuery as the user's own.
    if (Handle) PostMessageW(Handle, WM_CLOSE, 0, 0);
}

PasswordAnswer TForm1::AskPassword(const std::string& file, int attempt, std::string& password) {
    return AskPasswordBox(Handle, file, attempt, password);
}

void TForm1::ShowOptions(const BatchOptions& options) {
    // The submenu the rows stand in, counted as CreatePopupMenu made them.
    size_t submenu = 0;
    for (const OptionRow& row : OptionRows()) {
        if (row.kind == RowKind::rkSubmenu) ++submenu;
        if (row.kind == RowKind::rkCheck) {
            const bool on = options.*row.option;
            // Searching by command also finds items in the submenus, so the top menu will do for
            // every check row.
            CheckMenuItem(PopupMenu1, UINT(CommandId(row)),
                          MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
            if (row.button) SendMessageW(ToolBar1, TB_CHECKBUTTON, WPARAM(CommandId(row)), on);
        } else if (row.kind == RowKind::rkRadio) {
            // The group has to be marked in the very menu that holds it. This relies on a submenu
            // row standing above each radio row; without one the index wraps and at() throws.
            CheckMenuRadioItem(submenus_.at(submenu - 1), UINT(CommandId(row)),
                               UINT(CommandId(row, int(row.radio.captions.size()) - 1)),
                               UINT(CommandId(row, row.radio.chosen(options))), MF_BYCOMMAND);
        }
    }
}

void TForm1::SetTopmost(bool onTop) {
    SetWindowPos(Handle, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The list stays the drop target whatever the window's place.
    DragAcceptFiles(Memo1, TRUE);
}

void TForm1::ShowMessage(const std::string& caption, const std::string& text, bool error) {
    MessageBoxW(Handle, Wide(text).c_str(), Wide(caption).c_str(),
                MB_OK | (error ? MB_ICONERROR : 0));
}

void TForm1::ShowRunLog(const std::string& text, bool canOpen) {
    // The box is modal, so the function passed here is not used after this object's call returns.
    ShowRunLogBox(Handle, text, canOpen, [this] { logic_.OpenLogFolder(); });
}

void TForm1::OpenFolder(const std::string& folder) {
    ShellOpenFolder(folder);
}

std::vector<std::string> TForm1::ChooseFiles(const std::string& caption) {
    return FilesDialog(Handle, caption);
}

std::string TForm1::ChooseFolder(const std::string& caption, const std::string& current) {
    return FolderDialog(Handle, caption, current);
}
