// The Win32 main window in a fresh folder, and the user's hands on it, all by
// messages: keys posted to a control and taken through the program's own
// dispatch, files dropped as a real HDROP, menu commands, clicks on the tool
// bar, and answers to the boxes and menus the window opens.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileNames.h"
#include "NoAutomation.h"
#include "PlatformStream.h"
#include "TestSupport.h"
#include "Unit1.h"

// A key pressed and released on target with the given modifiers held,
// taken through form's dispatch as the program's message loop takes it.
void PressKey(TForm1& form, HWND target, WPARAM key, bool ctrl = false, bool shift = false,
              bool alt = false);
// The same inside the modal dialog, taken as the dialog's own loop takes it.
void PressKeyInDialog(HWND dialog, HWND target, WPARAM key, bool ctrl = false);
// Takes the messages waiting, as a modal dialog's loop takes them.
void PumpDialog(HWND dialog);
// The text on the clipboard, empty when it holds none.
std::string ClipboardText();
// A click of the left mouse button on the tool bar button of command id.
void ClickButton(TForm1& form, int id);
// Files and folders dropped on the list, in this order.
void DropFiles(TForm1& form, const std::vector<std::string>& paths);
// The window text of a control, as UTF-8.
std::string WindowTextOf(HWND window);
// The items of a menu by position: their texts, "-" for a separator.
std::vector<std::string> MenuTexts(HMENU menu);
bool MenuChecked(HMENU menu, int id);
bool ButtonChecked(const TForm1& form, int id);
// The hint the tool bar shows for the button of command id.
std::string HintOf(TForm1& form, int id);
// The command identifier of the row named name (a menu item, tool button or
// radio group), and of one of its radio items.
int IdOf(const char* name, int item = 0);

// What a box or a menu showed while it was open.
struct Seen {
    std::string className;
    std::string caption;
    std::string text;
    HMENU menu = nullptr; // the menu a pop-up menu window showed
    RECT frame = {};      // where it stood on the screen
    bool shown = false;
};
// Runs act, which opens a modal box, dialog or pop-up menu of the window
// class className ("#32770" boxes, "#32768" menus), and closes it
// (a box with OK, a menu by ending it); answer, when given, acts on the
// window first instead.
Seen AnswerModal(const std::wstring& className, const std::function<void()>& act,
                 const std::function<void(HWND)>& answer = {});

// The path of a program of the build tree (VELLUMO_CLI, VELLUMO_WINDOW), which
// names it as the Linux side sees it, as Wine sees it; others as given.
std::string ProgramPath(const std::string& path);
// A window as the screen shows it, once it has drawn itself, as the bytes of a
// BMP file; colours: how many colours it holds (a blank picture has few).
std::string ScreenPicture(HWND window, size_t& colours);

// Runs a program with its arguments and returns its standard output.
std::string RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       int& exitCode);
// Runs a program with its arguments, its standard output and error going to
// out (an inheritable handle); its exit code, -1 when it did not start.
int RunProgramWritingTo(const std::string& program, const std::vector<std::string>& arguments,
                        HANDLE out);

// Takes the quit a closed window left in the queue, so that no later modal
// loop ends at once; the quit's exit code, -1 when there was none.
int TakeQuit();

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The path of name inside the test's folder, with Windows separators.
    std::string At(const std::string& name) const {
        return TextOfPath((dir.Path() / PathOfText(name)).make_preferred());
    }
    void Touch(const std::string& name) const;
    // The list, one line per entry.
    std::vector<std::string> ListLines() const;

    TempDir dir;
    NoAutomation automation;
    TForm1 form{automation, dir.Path() / "prog", {}};
};
