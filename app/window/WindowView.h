// What the window logic asks of a front's controls: the toolkit's side of
// the main window. The Qt window and the Win32 window each implement it.
#pragma once

#include <string>
#include <vector>

#include "BatchOptions.h"
#include "BatchWindow.h"

class WindowView {
public:
    virtual ~WindowView() = default;

    // Memo1: editable text, one path per line.
    virtual std::string ListText() const = 0;
    virtual void SetListText(const std::string& text) = 0;
    virtual void SelectWholeList() = 0;
    // Label1 and Label2.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetCountText(const std::string& text) = 0;
    // AdvSmoothProgressBar1 at position of maximum, showing text.
    virtual void ShowProgress(int position, int maximum, const std::string& text) = 0;
    // dwProgressBar1: the progress on the program's taskbar button.
    virtual void ShowTaskbarProgress(int position, int maximum) = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    virtual void ProcessMessages() = 0;
    // Closes the main window, which ends the program.
    virtual void Close() = 0;
    virtual PasswordAnswer AskPassword(const std::string& file, int attempt,
                                       std::string& password) = 0;

    // The check marks of the menu, the pressed tool buttons and the chosen
    // radio items, as options has them.
    virtual void ShowOptions(const BatchOptions& options) = 0;
    // Whether the window stays on top of all others.
    virtual void SetTopmost(bool onTop) = 0;
    // A modal message box with an OK button; error: the icon of an error.
    virtual void ShowMessage(const std::string& caption, const std::string& text, bool error) = 0;

    // The run log window "Журнал": text (lines ended by "\n") that can be
    // selected and copied, and the button "Открыть папку", which calls
    // WindowLogic::OpenLogFolder; canOpen: the log names a folder to open.
    virtual void ShowRunLog(const std::string& text, bool canOpen) = 0;
    // Opens folder in the desktop's file manager.
    virtual void OpenFolder(const std::string& folder) = 0;
    // A dialog choosing files to add, several at once, offering the PDF and
    // KOMPAS documents (kAddFilesFilter): the paths chosen, none when cancelled.
    virtual std::vector<std::string> ChooseFiles(const std::string& caption) = 0;
    // A dialog choosing a folder, starting at current: the folder chosen,
    // empty when none was.
    virtual std::string ChooseFolder(const std::string& caption, const std::string& current) = 0;
};
