// The main window of the desktop program on Windows, in plain Win32: a window
// procedure over common controls (a tool bar of check buttons with hints, a
// multi-line edit as the file list, a progress bar showing its per cent, three
// labels) and a pop-up menu, all built from the option table. What the
// window does is the window logic's; this class shows what the logic asks
// and turns the window's messages into the logic's calls.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TaskbarProgress.h"
#include "WindowLogic.h"

class TForm1 final : public WindowView {
public:
    // automation must outlive the window; programFolder is where
    // "Сохранять в папку программы" writes; arguments: the command line after
    // the program name (UTF-8), taken once the window is first shown.
    TForm1(Automation& automation, std::filesystem::path programFolder,
           std::vector<std::string> arguments);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Creates the window and shows it; the command line follows once the
    // first showing is through. False when the window could not be made.
    bool Show(int showCommand = SW_SHOWNORMAL);

    WindowLogic& Logic() { return logic_; }
    BatchCore& Core() { return logic_.Core(); }
    int ExitCode() const { return logic_.ExitCode(); }

    // The program's way of handing on a message taken from the queue: a key
    // goes to FormKeyDown first, then on to the control it was meant for.
    void Dispatch(MSG& message);
    // Sees every key pressed in the window before the control with the focus.
    void FormKeyDown(WPARAM key);
    // The command identifier of a row's menu item and tool button (for a
    // radio group: of its item); the window acts on WM_COMMAND with it.
    static int CommandId(const OptionRow& row, int item = 0);

    // WindowView
    std::string ListText() const override;
    void SetListText(const std::string& text) override;
    void SelectWholeList() override;
    void SetStatusText(const std::string& text) override;
    void SetCountText(const std::string& text) override;
    void ShowProgress(int position, int maximum, const std::string& text) override;
    void ShowTaskbarProgress(int position, int maximum) override;
    void SetWaitCursor(bool wait) override;
    void ProcessMessages() override;
    void Close() override;
    PasswordAnswer AskPassword(const std::string& file, int attempt,
                               std::string& password) override;
    void ShowOptions(const BatchOptions& options) override;
    void SetTopmost(bool onTop) override;
    void ShowMessage(const std::string& caption, const std::string& text, bool error) override;
    void ShowRunLog(const std::string& text, bool canOpen) override;
    void OpenFolder(const std::string& folder) override;
    std::vector<std::string> ChooseFiles(const std::string& caption) override;
    std::string ChooseFolder(const std::string& caption, const std::string& current) override;

    // Told every status text, in the order the status label shows them.
    std::function<void(const std::string&)> OnStatus;
    // What the window asks of the shell and the common dialogs; a test puts
    // its own in their place. By default: the folder opened in Explorer, the
    // file dialog choosing files (ChooseFilesBox) and a folder
    // (ChooseFolderBox).
    std::function<void(const std::string& folder)> ShellOpenFolder;
    std::function<std::vector<std::string>(HWND owner, const std::string& caption)> FilesDialog;
    std::function<std::string(HWND owner, const std::string& caption, const std::string& current)>
        FolderDialog;

    // Controls, named as the window's designer named them.
    HWND Handle = nullptr;
    HWND ToolBar1 = nullptr;
    HWND Memo1 = nullptr;
    HWND AdvSmoothProgressBar1 = nullptr;
    HWND Label3 = nullptr;
    HWND Label2 = nullptr;
    HWND Label1 = nullptr;
    HWND StatusTip = nullptr; // the tool tip of Label1: the whole status
    HMENU PopupMenu1 = nullptr;
    HMENU MIConvParams = nullptr;
    TaskbarProgress dwProgressBar1;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
    LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void CreateToolBar();
    // The tool bar's pictures at the window's DPI, in place of any before.
    void LoadPictures();
    void CreatePopupMenu();
    // The submenus of the pop-up menu, in menu order (the first is MIConvParams).
    std::vector<HMENU> submenus_;
    void CreateFonts();
    void Layout();
    int Scaled(int pixels) const;
    void Command(int id);
    void Notify(const NMHDR& header, LPARAM lParam);
    // at: the screen point of a click, -1 from the keyboard.
    void OpenPopupMenu(LPARAM at);
    TTTOOLINFOW StatusTool();
    void Dropped(HDROP drop);

    WindowLogic logic_;
    std::vector<std::string> arguments_;
    std::vector<std::wstring> hints_; // per tool button, kept for the tool tips
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
    HIMAGELIST images_ = nullptr;
    UINT dpi_ = 96;
    bool waitCursor_ = false;
    bool listChanging_ = false;
    std::string progressText_;
};
