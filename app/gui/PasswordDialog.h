// Asks for the password of a protected PDF during a run: a masked entry, and
// the choices to skip this file or every protected file of the run.
#pragma once

#include <QDialog>
#include <string>

#include "BatchWindow.h"

class QLineEdit;
class QPushButton;

class TPasswordDialog final : public QDialog {
    Q_OBJECT
public:
    // file: the protected PDF, shown to the user.
    TPasswordDialog(const QString& file, QWidget* parent = nullptr);

    // The user's answer; closing the dialog skips the file.
    PasswordAnswer Answer() const;
    // What was typed (UTF-8), when the answer is paPassword.
    std::string Password() const;

    QLineEdit* EditPassword;
    QPushButton* ButtonOk;
    QPushButton* ButtonSkipFile;
    QPushButton* ButtonSkipAll;

private:
    PasswordAnswer choice_ = PasswordAnswer::paSkipFile;
};
