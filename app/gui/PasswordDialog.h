// Asks for the password of a protected PDF during a run: a masked entry, and
// the choices to skip this file or every protected file of the run.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

enum class PasswordChoice {
    pcPassword, // try the password entered
    pcSkipFile, // leave this file out
    pcSkipAll   // leave out this and every further protected file of the run
};

struct PasswordAnswer {
    PasswordChoice choice = PasswordChoice::pcSkipFile;
    std::string password; // UTF-8, with pcPassword
};

class TPasswordDialog final : public QDialog {
    Q_OBJECT
public:
    // file: the protected PDF, shown to the user.
    TPasswordDialog(const QString& file, QWidget* parent = nullptr);

    // The user's answer; closing the dialog skips the file.
    PasswordAnswer Answer() const;

    QLineEdit* EditPassword;
    QPushButton* ButtonOk;
    QPushButton* ButtonSkipFile;
    QPushButton* ButtonSkipAll;

private:
    PasswordChoice choice_ = PasswordChoice::pcSkipFile;
};
