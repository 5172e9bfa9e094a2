#include "RunLogDialog.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "WindowLogic.h"

namespace {
// The smallest size the dialog is shown at, however short its text.
constexpr QSize kLeast(420, 240);

} // namespace

TRunLogDialog::TRunLogDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("RunLog");
    setWindowTitle(kLogCaption);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);

    MemoLog = new QPlainTextEdit(this);
    MemoLog->setObjectName("MemoLog");
    MemoLog->setReadOnly(true);
    MemoLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MemoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(MemoLog, 1);

    auto* buttons = new QHBoxLayout;
    ButtonOpenFolder = new QPushButton(kOpenFolder, this);
    ButtonOpenFolder->setObjectName("ButtonOpenFolder");
    ButtonCopy = new QPushButton(kCopyLog, this);
    ButtonCopy->setObjectName("ButtonCopy");
    ButtonClose = new QPushButton(kCloseLog, this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonClose->setDefault(true);
    buttons->addWidget(ButtonOpenFolder);
    buttons->addWidget(ButtonCopy);
    buttons->addStretch(1);
    buttons->addWidget(ButtonClose);
    layout->addLayout(buttons);

    connect(ButtonOpenFolder, &QPushButton::clicked, this, &TRunLogDialog::OpenFolderClicked);
    // The text as the run log gave it, not as the editor keeps it.
    connect(ButtonCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(text_); });
    connect(ButtonClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TRunLogDialog::ShowLog(const QString& text, bool canOpen) {
    text_ = text;
    MemoLog->setPlainText(text);
    ButtonOpenFolder->setEnabled(canOpen);
    resize(TextSize());
    open();
    KeepOnScreen();
    raise();
    activateWindow();
}

QSize TRunLogDialog::TextSize() const {
    const QFontMetrics metrics(MemoLog->font());
    const QStringList lines = text_.split('\n');
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    // Around the text: the editor's frame and margins and its scroll bars,
    // the dialog's margins and the row of buttons.
    const QMargins margins = layout()->contentsMargins();
    const int edge = 2 * (MemoLog->frameWidth() + int(MemoLog->document()->documentMargin()));
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize wanted(textWidth + edge + bar + margins.left() + margins.right(),
                       int(lines.size()) * metrics.lineSpacing() + edge + bar +
                           layout()->spacing() + ButtonClose->sizeHint().height() + margins.top() +
                           margins.bottom());
    return wanted.expandedTo(kLeast);
}

void TRunLogDialog::KeepOnScreen() {
    const QRect room = screen()->availableGeometry();
    // The window's frame, known once the window is shown, stays on the
    // screen too.
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(room.size() - frame));
    QRect placed = frameGeometry();
    placed.moveRight(std::min(placed.right(), room.right()));
    placed.moveBottom(std::min(placed.bottom(), room.bottom()));
    placed.moveLeft(std::max(placed.left(), room.left()));
    placed.moveTop(std::max(placed.top(), room.top()));
    move(placed.topLeft());
}
