// The main window of the desktop program on Linux: the tool bar of check
// buttons, the file list that takes dropped files and folders, the progress
// bar, the status line and the pop-up menu of options, all built from the
// option table. What the window does is the window logic's; this class shows
// what the logic asks and turns Qt's events into the logic's calls.
#pragma once

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "DesktopCalls.h"
#include "PasswordDialog.h"
#include "StatusLabel.h"
#include "TaskbarProgress.h"
#include "WindowLogic.h"

class QAction;
class QKeyEvent;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolBar;
class QToolButton;
class TRunLogDialog;

class TForm1 final : public QWidget, public WindowView {
    Q_OBJECT
public:
    // automation must outlive the window; programFolder is where
    // "Сохранять в папку программы" writes; arguments: the command line after
    // the program name, taken once the window is first shown.
    TForm1(Automation& automation, std::filesystem::path programFolder, QStringList arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    WindowLogic& Logic() { return logic_; }
    BatchCore& Core() { return logic_.Core(); }
    bool Running() const { return logic_.Core().Running(); }
    int ExitCode() const { return logic_.ExitCode(); }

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

    // See every key pressed and let go in the window before the control with
    // the focus does; the key goes on to that control afterwards. Besides the
    // logic's keys, the context-menu key and Alt pressed and let go alone
    // open the pop-up menu.
    void FormKeyDown(const QKeyEvent& event);
    void FormKeyUp(const QKeyEvent& event);

    // Controls, named as the window's designer named them.
    QToolBar* ToolBar1;
    QToolButton* ToolButton1; // "Автозакрытие программы", F2
    QToolButton* ToolButton5; // "Поверх всех окон", F3
    QToolButton* ToolButton7; // "Компас Invisible", F4
    QToolButton* ToolButton9; // clears the list, F11
    QToolButton* ToolButton6; // "Перезаписывать файлы", F5
    QToolButton* ToolButton2; // "Сохранять в папку программы", F6
    QToolButton* ToolButton4; // "Разбить PDF на листы", F7
    QToolButton* ToolButton3; // "Объединять файлы PDF", F8
    QToolButton* ToolButton8; // "Распределять по форматам", F9
    QToolButton* StartConv;   // the batch run, F10
    QPlainTextEdit* Memo1;
    QProgressBar* AdvSmoothProgressBar1;
    QLabel* Label3;
    QLabel* Label2;
    TStatusLabel* Label1;
    TaskbarProgress dwProgressBar1;
    // The file manager and the file dialogs the window opens.
    DesktopCalls Desktop = SystemDesktop();

    QMenu* PopupMenu1;
    QAction* MIHelp;
    QAction* MIAutoExit;
    QAction* MITopmost;
    QAction* MIInvisible;
    QAction* MISubFolders;
    QMenu* MIConvParams;
    QAction* MIOverwrite;
    QAction* MIExeSave;
    QAction* MISplitPDF;
    QAction* MIMergePDF;
    QAction* MIDistrByFormat;
    QAction* MIStartConv;
    // The radio groups of "Параметры конвертации", items in menu order.
    std::vector<QAction*> MIColor, MIClip, MIGreyScale, MIThinLines, MIRes;
    QAction* MISaveConvParams;

signals:
    // Every status text, in the order the status label shows them.
    void StatusShown(const QString& text);

public slots:
    void MIStartConvClick();
    // Paths dropped on the list, in the order they came.
    void rmFileDrop1FileDroped(const QStringList& dropped);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The controls of one row of the option table.
    struct RowControls {
        const OptionRow* row = nullptr;
        QAction* item = nullptr;
        QToolButton* button = nullptr;
        std::vector<QAction*> radioItems;
    };

    // The count label, the count and the status label, in one line.

    QHBoxLayout* CreateStatusLine();

    void CreateToolBarAndMenu();

    // The controls the window and its tests reach by name, found among those made.

    void FindNamedControls();
    QToolButton* AddToolButton(const OptionRow& row);
    QAction* AddItem(QMenu* menu, const OptionRow& row);
    std::vector<QAction*> AddRadioGroup(QMenu* menu, const OptionRow& row);
    template <typename Control> Control* Named(const char* name) const;
    // The pop-up menu opened from the keyboard: under the tool bar.
    void PopupMenuFromKeyboard();

    WindowLogic logic_;
    std::vector<RowControls> rows_;
    QStringList arguments_;
    bool waitCursor_ = false;
    // Alt is held and no other key has been pressed since.
    bool altAlone_ = false;
    TRunLogDialog* runLog_ = nullptr;
};

// The main window of the running program.
extern TForm1* Form1;
