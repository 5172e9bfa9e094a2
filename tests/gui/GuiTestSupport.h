// A main window in a fresh folder, and the user's hands on it: keys sent as
// the system sends them, files dropped on the list, and answers to the
// message boxes the window opens.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "FileNames.h"
#include "NoAutomation.h"
#include "PasswordDialog.h"
#include "PlatformStream.h"
#include "TestSupport.h"
#include "Unit1.h"

// Texts in the failures of the tests as text, not as their code units.
void PrintTo(const QString& text, std::ostream* out);

// A key press and release delivered to widget through the application.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Local files and folders dropped on widget as the desktop's file manager drops them.
void DropFiles(QWidget* widget, const QStringList& paths);

// What a message box showed.
struct BoxSeen {
    QString caption;
    QString text;
    bool shown = false;
};
// Runs act, which opens a modal message box, and closes the box with OK.
BoxSeen AnswerMessageBox(const std::function<void()>& act);

// Runs act, answering with answer every password dialog opened meanwhile;
// answer closes the dialog by one of its buttons.
void AnswerPasswordDialogs(const std::function<void(TPasswordDialog&)>& answer,
                           const std::function<void()>& act);

class WindowTest : public ::testing::Test {
protected:
    // The path of name inside the test's folder.
    QString At(const std::string& name) const {
        return QString::fromStdString(TextOfPath(dir.Path() / PathOfText(name)));
    }
    // Creates the file name (and its folders) inside the test's folder.
    void Touch(const std::string& name) const;
    // The window's list, one line per entry.
    QStringList ListLines() const;
    // Copies the corpus files into folder as 1.pdf, 2.pdf, ...
    std::vector<std::filesystem::path> CopyCorpus(const std::vector<CorpusFile>& files,
                                                  const std::filesystem::path& folder) const;

    TempDir dir;
    NoAutomation automation;
    TForm1 form{automation, dir.Path() / "prog", {}};
};
