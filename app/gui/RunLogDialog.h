// The run log window "Журнал": what the last run did, in a fixed-pitch font
// so the table of sheets per format lines up, to be read, selected and
// copied, with the button that opens the folder the run wrote to. It is
// modal to the main window and shown without waiting, so a run under way
// goes on; showing it again puts in the new text.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TRunLogDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TRunLogDialog(QWidget* parent);

    // Shows text (lines ended by "\n"), sized to it within the screen's free
    // area; canOpen: the log names a folder to open.
    void ShowLog(const QString& text, bool canOpen);

    QPlainTextEdit* MemoLog;
    QPushButton* ButtonOpenFolder;
    QPushButton* ButtonCopy;
    QPushButton* ButtonClose;

signals:
    // "Открыть папку" was pressed.
    void OpenFolderClicked();

private:
    // The size that shows the whole text, if the screen has room for it.
    QSize TextSize() const;
    // Within the free area of the screen the dialog is on, frame included.
    void KeepOnScreen();

    QString text_;
};
