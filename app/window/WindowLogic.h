// The main window's behaviour, free of any window toolkit: what a key, a menu
// item or a tool button does, what a drop adds, the command line taken once
// the window is first shown, the count label, the progress text, when a run
// may start and the window may close, the help box and the exit code. A
// front turns the toolkit's events into the calls below and shows what the
// logic asks through WindowView; the logic is the BatchWindow of the core.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "BatchCore.h"
#include "BatchWindow.h"
#include "OptionTable.h"
#include "WindowView.h"

class Automation;

// The texts and the size of the main window and its boxes.
inline constexpr char kApplicationTitle[] = "Vellumo"; // taskbar, error boxes, single instance
inline constexpr char kFormCaption[] = "Vellumo v.1.12";
inline constexpr int kFormWidth = 331;
inline constexpr int kFormHeight = 276;
inline constexpr char kCountCaption[] = "Кол-во файлов: ";
inline constexpr char kFirstStatus[] = "Перетащите файлы сюда";
inline constexpr char kRunningCaption[] = "Внимание";
inline constexpr char kRunningText[] = "Программа уже запущена";
// The password dialog.
inline constexpr char kPasswordCaption[] = "Пароль";
inline constexpr char kWrongPasswordCaption[] = "Пароль неверен";
inline constexpr char kPasswordPrompt[] = "Файл защищён паролем:";
inline constexpr char kSkipFile[] = "Пропустить файл";
inline constexpr char kSkipAll[] = "Пропустить все";
// The run log window and the dialogs of the menu's commands.
inline constexpr char kLogCaption[] = "Журнал";
inline constexpr char kOpenFolder[] = "Открыть папку";
inline constexpr char kCopyLog[] = "Копировать";
inline constexpr char kCloseLog[] = "Закрыть";
inline constexpr char kAddFilesCaption[] = "Добавить файлы";
inline constexpr char kAddFolderCaption[] = "Добавить папку";
inline constexpr char kOutputDirCaption[] = "Папка для результатов";
// The file types the file dialog offers: their name, then their patterns.
inline constexpr char kAddFilesFilterName[] = "Чертежи КОМПАС и PDF";
inline constexpr char kAddFilesFilter[] = "*.pdf;*.cdw;*.spw;*.frw;*.kdw";
inline constexpr char kAboutCaption[] = "О программе";

// Key codes as the window logic takes them: the virtual key codes of
// Windows, which name the key, not the letter the keyboard layout gives it.
inline constexpr int kKeyF1 = 0x70; // F2 is kKeyF1 + 1, and so on to F12
inline constexpr int kKeyA = 0x41;

class WindowLogic final : private BatchWindow {
public:
    // view, automation must outlive the logic; programFolder is where
    // "Сохранять в папку программы" writes.
    WindowLogic(WindowView& view, Automation& automation, std::filesystem::path programFolder);

    BatchCore& Core() { return core_; }
    const BatchCore& Core() const { return core_; }

    // Shows the starting state: options, count, status and progress.
    void ShowAll();
    // The window has been shown for the first time: the command line's
    // switches, then its files and a run. Later calls do nothing, so the
    // command line is taken once, whether or not the window is ever active.
    void FirstShown(const std::vector<std::string>& arguments);

    // A key pressed in the window, seen before the control with the focus,
    // which gets it afterwards: F1-F11 act as their rows whatever Shift,
    // Ctrl or Alt are held, and A with Ctrl held selects the whole list.
    // keyCode: kKeyF1..., kKeyA. True when the key acted.
    bool KeyDown(int keyCode, bool ctrl);
    // The menu item or tool button of row chosen; for a radio group, its
    // item. A check item toggles its option.
    void Choose(const OptionRow& row, int item = 0);
    // Paths dropped on the list, in the order they came.
    void Dropped(const std::vector<std::string>& paths);
    // The list's text changed.
    void ListChanged();
    // The batch run, unless one is under way: an error that ends it is shown
    // in a message box and named in the status, and the window then closes
    // with "Автозакрытие программы" on; after a run that sorted by format,
    // the status line ends with the sheets per format.
    void Start();

    // "Открыть папку" of the run log: the folder the last run wrote to.
    void OpenLogFolder();

    // The window asks to close: refused during a run, which closes it once
    // it is through.
    bool CloseQuery();
    // The window closes: lets go of KOMPAS.
    void Closing();
    // What the program ends with: the run's exit code (RunExitCode, the
    // console front's for the same list and options) when the run closed the
    // window by "Автозакрытие программы", else 0.
    int ExitCode() const { return core_.ExitCode(); }

    // What the window shows now.
    bool WaitCursorShown() const { return waitCursor_; }
    // The text of the help box: one line per switch, each ended by a
    // carriage return.
    static std::string HelpText();
    // The text of the box "О программе": name and version, what the program
    // does, its licence and its address, each line ended by a carriage return.
    static std::string AboutText();
    // The progress bar's text at position of maximum: the share in whole per cent.
    static std::string PercentText(int position, int maximum);

private:
    // BatchWindow, for the core.
    std::string ListText() const override;
    void SetListText(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void SetCountText(const std::string& text) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetTaskbarMaximum(int maximum) override;
    void SetTaskbarPosition(int position) override;
    void SetWaitCursor(bool wait) override;
    void ProcessMessages() override;
    void Close() override;
    PasswordAnswer AskPassword(const std::string& file, int attempt,
                               std::string& password) override;

    void ShowProgress();
    // After a run: the sheets per format and the lines left out follow the
    // summary.
    void ShowRunNotes();
    // The menu's commands that ask the user through a dialog.
    void AddFiles();
    void AddFolder();
    void ChooseOutputDir();
    void ShowRunLog();
    // The sheets' formats of the list, in a message box captioned as row.
    void ShowFormats(const OptionRow& row);

    WindowView& view_;
    BatchCore core_;
    bool shown_ = false;
    bool waitCursor_ = false;
    int progressMaximum_ = 100;
    int progressPosition_ = 0;
    int taskbarMaximum_ = 100;
    int taskbarPosition_ = 0;
    std::string status_;
    // The options the last run started with, for its log.
    BatchOptions runOptions_;
};
