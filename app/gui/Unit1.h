// The main window of the desktop program: the tool bar of check buttons, the
// file list that takes dropped files and folders, the progress bar, the status
// line and the pop-up menu of options. The work itself is the batch core's;
// the window shows what the core reports through BatchWindow and turns the
// user's clicks, keys and drops into the core's handlers.
#pragma once

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "BatchCore.h"
#include "BatchWindow.h"
#include "PasswordDialog.h"
#include "TaskbarProgress.h"

class QAction;
class QActionGroup;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QToolBar;
class QToolButton;

// The application's title: the program's name on the taskbar and the caption
// of its error reports.
inline constexpr char kApplicationTitle[] = "Vellumo";

class TForm1 final : public QWidget, public BatchWindow {
    Q_OBJECT
public:
    // automation must outlive the window; programFolder is where
    // "Сохранять в папку программы" writes; arguments: the command line after
    // the program name, taken on the first activation.
    TForm1(Automation& automation, std::filesystem::path programFolder, QStringList arguments,
           QWidget* parent = nullptr);
    ~TForm1() override;

    BatchCore& Core() { return core_; }
    // Whether a batch run is under way.
    bool Running() const { return core_.Running(); }

    // BatchWindow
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
    // Asks the user for the password of a protected PDF (modal).
    PasswordAnswer AskPassword(const std::string& file, int attempt,
                               std::string& password) override;

    // Sees every key pressed in the window before the control with the focus
    // does; the key goes on to that control afterwards.
    void FormKeyDown(const QKeyEvent& event);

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
    QLabel* Label1;
    TaskbarProgress dwProgressBar1;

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
    void MIHelpClick();
    void MIAutoExitClick();
    void MITopmostClick();
    void MIInvisibleClick();
    void MISubFoldersClick();
    void MIOverwriteClick();
    void MIExeSaveClick();
    void MISplitPDFClick();
    void MIMergePDFClick();
    void MIDistrByFormatClick();
    void MISaveConvParamsClick();
    void MIStartConvClick();
    void ToolButton9Click();
    // Paths dropped on the list, in the order they came.
    void rmFileDrop1FileDroped(const QStringList& dropped);
    void Memo1Change();
    // The command line: switches, then the listed files and a run. Done once,
    // on the first activation of the window.
    void FormActivate();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void CreatePopupMenu();
    QToolButton* AddToolButton(const char* name, int icon, const QString& hint, bool check);
    QAction* AddCheckItem(QMenu* menu, const char* name, const QString& caption, const QString& key,
                          bool BatchOptions::*option, QToolButton* button, void (TForm1::*click)());
    std::vector<QAction*> AddRadioGroup(QMenu* menu, const char* name,
                                        const std::vector<QString>& captions, int chosen,
                                        void (TForm1::*choose)(int));
    // Sets the option of a check item from its check mark, and its tool
    // button from the option.
    void ItemClicked(QAction* item);
    // Shows the core's option set in the menu and on the tool bar.
    void ShowOptions();
    void ApplyTopmost();
    // Adds the sheets per format of the last run to the status line.
    void ShowFormatCounts();
    void ShowError(const QString& message);

    void ChooseColor(int item);
    void ChooseClip(int item);
    void ChooseGreyScale(int item);
    void ChooseThinLines(int item);
    void ChooseRes(int item);

    // A check item of the menu, its option and its tool button (if any).
    struct CheckItem {
        QAction* item;
        bool BatchOptions::*option;
        QToolButton* button;
    };

    BatchCore core_;
    std::vector<CheckItem> checkItems_;
    QStringList arguments_;
    bool activated_ = false;
    bool waitCursor_ = false;
};

// The main window of the running program.
extern TForm1* Form1;
