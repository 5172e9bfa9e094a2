/*
 * Builds the password prompt and turns the way it was closed into an answer. OK accepts the
 * dialog, while both skip buttons store their choice in choice_ and then reject it. Answer looks
 * at the dialog's result first and at choice_ only if it was not accepted, so the dialog has to be
 * run before Answer is asked.
 */
#include "PasswordDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "WindowLogic.h"

TPasswordDialog::TPasswordDialog(const QString& file, QWidget* parent) : QDialog(parent) {
    setWindowTitle(kPasswordCaption);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString(kPasswordPrompt) + "\n" + file, this);
    prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(prompt);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(EditPassword);

    auto* buttons = new QDialogButtonBox(this);
    ButtonOk = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ButtonSkipFile = buttons->addButton(kSkipFile, QDialogButtonBox::RejectRole);
    ButtonSkipAll = buttons->addButton(kSkipAll, QDialogButtonBox::DestructiveRole);
    ButtonOk->setDefault(true);
    layout->addWidget(buttons);

    // Each button's own click is connected because a DestructiveRole button triggers neither the
    // accepted nor the rejected signal of the box.
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonSkipFile, &QPushButton::clicked, this, [this] {
        choice_ = PasswordAnswer::paSkipFile;
        reject();
    });
    connect(ButtonSkipAll, &QPushButton::clicked, this, [this] {
        choice_ = PasswordAnswer::paSkipAll;
        reject();
    });
    EditPassword->setFocus();
}

PasswordAnswer TPasswordDialog::Answer() const {
    // Escape or the window's close button skip this file only.
    return result() == QDialog::Accepted ? PasswordAnswer::paPassword : choice_;
}

std::string TPasswordDialog::Password() const {
    return EditPassword->text().toStdString();
}
