// What the batch core needs of its main window: the file list, the status
// and count labels, the progress bar in the window and the progress on the
// taskbar button, the wait cursor, message pumping, closing, and a password
// when a PDF needs one. The desktop window and the console front each
// implement it.
#pragma once

#include <string>

// How the user answered a password request.
enum class PasswordAnswer {
    paPassword, // try the password given
    paSkipFile, // leave this file out of the run
    paSkipAll   // leave out this one and every further file that needs a password
};

class BatchWindow {
public:
    virtual ~BatchWindow() = default;

    // The file list: editable text, one path per line.
    virtual std::string ListText() const = 0;
    virtual void SetListText(const std::string& text) = 0;

    // The status label, through which runs report their outcome.
    virtual void SetStatusText(const std::string& text) = 0;
    // The count label after "Кол-во файлов: ".
    virtual void SetCountText(const std::string& text) = 0;

    // The progress bar in the window.
    virtual void SetProgressMaximum(int maximum) = 0;
    virtual void SetProgressPosition(int position) = 0;
    // The progress shown on the program's taskbar button.
    virtual void SetTaskbarMaximum(int maximum) = 0;
    virtual void SetTaskbarPosition(int position) = 0;

    // The hourglass while work is under way, the normal cursor otherwise.
    virtual void SetWaitCursor(bool wait) = 0;
    // Handles pending window messages so that the window repaints.
    virtual void ProcessMessages() = 0;
    // Closes the main window, which ends the program.
    virtual void Close() = 0;

    // Asked during a run when the PDF file needs a password and none of
    // those given on the command line opens it; asked again, with attempt
    // counting up from 0, while the given password is wrong. A window that
    // cannot ask leaves the file out.
    virtual PasswordAnswer AskPassword(const std::string& file, int attempt,
                                       std::string& password) {
        (void)file;
        (void)attempt;
        (void)password;
        return PasswordAnswer::paSkipFile;
    }
};
