#include "Unit1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

#include "RunLogDialog.h"

TForm1* Form1 = nullptr;

namespace {
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::vector<std::string> Utf8(const QStringList& texts) {
    std::vector<std::string> result;
    for (const QString& text : texts)
        result.push_back(text.toStdString());
    return result;
}

// The style's picture for a tool button's icon.
QStyle::StandardPixmap StandardIcon(ToolIcon icon) {
    switch (icon) {
    case ToolIcon::tiAutoExit:
        return QStyle::SP_DialogCloseButton;
    case ToolIcon::tiTopmost:
        return QStyle::SP_TitleBarShadeButton;
    case ToolIcon::tiInvisible:
        return QStyle::SP_ComputerIcon;
    case ToolIcon::tiClear:
        return QStyle::SP_DialogResetButton;
    case ToolIcon::tiOverwrite:
        return QStyle::SP_DialogSaveButton;
    case ToolIcon::tiExeSave:
        return QStyle::SP_DirHomeIcon;
    case ToolIcon::tiSplit:
        return QStyle::SP_FileDialogListView;
    case ToolIcon::tiMerge:
        return QStyle::SP_FileDialogDetailedView;
    case ToolIcon::tiFormats:
        return QStyle::SP_FileDialogContentsView;
    case ToolIcon::tiStart:
        return QStyle::SP_MediaPlay;
    case ToolIcon::tiNone:
        break;
    }
    return QStyle::SP_FileIcon;
}

// The physical A key under X11 and Wayland (their key codes are evdev's
// plus 8), so Ctrl+A works under any keyboard layout.
constexpr quint32 kScanCodeA = 38;

// The key code the window logic takes for a Qt key event; 0 for others.
int KeyCode(const QKeyEvent& event) {
    if (event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F12)
        return kKeyF1 + (event.key() - Qt::Key_F1);
    if (event.key() == Qt::Key_A || event.nativeScanCode() == kScanCodeA) return kKeyA;
    return 0;
}

// Alt with no other modifier: Shift+Alt, which switches the keyboard layout
// on many desktops, opens no menu.
bool AltAlone(const QKeyEvent& event) {
    return event.key() == Qt::Key_Alt &&
           !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier));
}

// The file dialog's types: the documents the list takes, then every file.
QString AddFilesFilter() {
    return QString(kAddFilesFilterName) + " (" + QString(kAddFilesFilter).replace(';', ' ') +
           ");;Все файлы (*)";
}
} // namespace

TForm1::TForm1(Automation& automation, std::filesystem::path programFolder, QStringList arguments,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      logic_(*this, automation, std::move(programFolder)), arguments_(std::move(arguments)) {
    setObjectName("Form1");
    setWindowTitle(kFormCaption);
    resize(kFormWidth, kFormHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    QFont bold = ToolBar1->font();
    bold.setBold(true);
    ToolBar1->setFont(bold);
    ToolBar1->setIconSize(QSize(20, 20));
    layout->addWidget(ToolBar1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drops are taken by the window's drop handler, not inserted as text.
    Memo1->viewport()->installEventFilter(this);
    Memo1->setAcceptDrops(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { logic_.ListChanged(); });
    layout->addWidget(Memo1, 1);

    AdvSmoothProgressBar1 = new QProgressBar(this);
    AdvSmoothProgressBar1->setObjectName("AdvSmoothProgressBar1");
    AdvSmoothProgressBar1->setAlignment(Qt::AlignCenter);
    layout->addWidget(AdvSmoothProgressBar1);

    layout->addLayout(CreateStatusLine());

    CreateToolBarAndMenu();
    for (QWidget* owner :
         {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(AdvSmoothProgressBar1)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { PopupMenu1->popup(owner->mapToGlobal(at)); });
    }
    logic_.ShowAll();
}

// The override cursor belongs to the whole application, so a window destroyed while waiting has to
// take it back. Form1 is cleared only if it still points here, which leaves another window's
// pointer alone.
TForm1::~TForm1() {
    if (waitCursor_) QApplication::restoreOverrideCursor();
    if (Form1 == this) Form1 = nullptr;
}

QHBoxLayout* TForm1::CreateStatusLine() {
    auto* statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(4, 2, 4, 2);
    Label3 = new QLabel(kCountCaption, this);
    Label3->setObjectName("Label3");
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label1 = new TStatusLabel(this);
    Label1->setObjectName("Label1");
    statusLine->addWidget(Label3);
    statusLine->addWidget(Label2);
    statusLine->addSpacing(8);
    statusLine->addWidget(Label1, 1);
    return statusLine;
}

void TForm1::CreateToolBarAndMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    MIConvParams = nullptr;
    // The submenu the rows of level 1 go to: the last one begun.
    QMenu* submenu = nullptr;
    for (const OptionRow& row : OptionRows()) {
        QMenu* menu = row.level > 0 && submenu ? submenu : PopupMenu1;
        RowControls controls;
        controls.row = &row;
        switch (row.kind) {
        case RowKind::rkSeparator:
            menu->addSeparator();
            if (OnToolBar(row)) ToolBar1->addSeparator();
            continue;
        case RowKind::rkSubmenu:
            submenu = PopupMenu1->addMenu(Text(row.caption));
            submenu->setObjectName(row.name);
            if (!MIConvParams) MIConvParams = submenu;
            continue;
        case RowKind::rkRadio:
            controls.radioItems = AddRadioGroup(menu, row);
            menu->addSeparator();
            break;
        case RowKind::rkCheck:
        case RowKind::rkCommand:
            if (row.caption) controls.item = AddItem(menu, row);
            if (row.button) controls.button = AddToolButton(row);
            break;
        }
        rows_.push_back(controls);
    }
    FindNamedControls();
}

void TForm1::FindNamedControls() {
    ToolButton1 = Named<QToolButton>("ToolButton1");
    ToolButton5 = Named<QToolButton>("ToolButton5");
    ToolButton7 = Named<QToolButton>("ToolButton7");
    ToolButton9 = Named<QToolButton>("ToolButton9");
    ToolButton6 = Named<QToolButton>("ToolButton6");
    ToolButton2 = Named<QToolButton>("ToolButton2");
    ToolButton4 = Named<QToolButton>("ToolButton4");
    ToolButton3 = Named<QToolButton>("ToolButton3");
    ToolButton8 = Named<QToolButton>("ToolButton8");
    StartConv = Named<QToolButton>("StartConv");
    MIHelp = Named<QAction>("MIHelp");
    MIAutoExit = Named<QAction>("MIAutoExit");
    MITopmost = Named<QAction>("MITopmost");
    MIInvisible = Named<QAction>("MIInvisible");
    MISubFolders = Named<QAction>("MISubFolders");
    MIOverwrite = Named<QAction>("MIOverwrite");
    MIExeSave = Named<QAction>("MIExeSave");
    MISplitPDF = Named<QAction>("MISplitPDF");
    MIMergePDF = Named<QAction>("MIMergePDF");
    MIDistrByFormat = Named<QAction>("MIDistrByFormat");
    MIStartConv = Named<QAction>("MIStartConv");
    MISaveConvParams = Named<QAction>("MISaveConvParams");
    for (const RowControls& controls : rows_) {
        const std::string name = controls.row->name ? controls.row->name : "";
        for (auto [group, items] : {std::pair{"MIColor", &MIColor},
                                    {"MIClip", &MIClip},
                                    {"MIGreyScale", &MIGreyScale},
                                    {"MIThinLines", &MIThinLines},
                                    {"MIRes", &MIRes}})
            if (name == group) *items = controls.radioItems;
    }
}

// An action is matched by the row's name and a button by the row's button name, because one row
// can own both under different names. The button branch needs no null test of the name: a button
// is made only when the row has one.
template <typename Control> Control* TForm1::Named(const char* name) const {
    for (const RowControls& controls : rows_) {
        if constexpr (std::is_same_v<Control, QAction>) {
            if (controls.item && controls.row->name && std::strcmp(controls.row->name, name) == 0)
                return controls.item;
        } else {
            if (controls.button && std::strcmp(controls.row->button, name) == 0)
                return controls.button;
        }
    }
    return nullptr;
}

QToolButton* TForm1::AddToolButton(const OptionRow& row) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(row.button);
    button->setIcon(style()->standardIcon(StandardIcon(row.icon)));
    button->setToolTip(Text(HintText(row)));
    // A check button performs the click of its menu item, which sets the
    // button back from the option's new state.
    button->setCheckable(row.kind == RowKind::rkCheck);
    connect(button, &QToolButton::clicked, this, [this, &row] { logic_.Choose(row); });
    ToolBar1->addWidget(button);
    return button;
}

QAction* TForm1::AddItem(QMenu* menu, const OptionRow& row) {
    // The key is shown beside the caption and bound nowhere: the window
    // logic alone acts on it, so each key acts once.
    QAction* item = menu->addAction(Text(ItemText(row)));
    item->setObjectName(row.name);
    item->setCheckable(row.kind == RowKind::rkCheck);
    // The lambda's reference is to the table row itself, not to this function's parameter, so it
    // stays valid after the return for as long as the table does.
    connect(item, &QAction::triggered, this, [this, &row] { logic_.Choose(row); });
    return item;
}

// The index i ties everything together: it is appended to the row's name for the object name (0
// for the first caption), passed to Choose on a click, and used by ShowOptions to pick the item to
// check. The menu owns the group and the items.
std::vector<QAction*> TForm1::AddRadioGroup(QMenu* menu, const OptionRow& row) {
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    std::vector<QAction*> items;
    for (size_t i = 0; i < row.radio.captions.size(); ++i) {
        QAction* item = menu->addAction(Text(row.radio.captions[i]));
        item->setObjectName(QString(row.name) + QString::number(i));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, &row, i] { logic_.Choose(row, int(i)); });
        items.push_back(item);
    }
    return items;
}

// setChecked emits neither clicked nor triggered, so showing the options does not lead back into
// logic_.Choose. Checking one radio item unchecks its neighbour through the exclusive group.
void TForm1::ShowOptions(const BatchOptions& options) {
    for (const RowControls& controls : rows_) {
        const OptionRow& row = *controls.row;
        if (row.kind == RowKind::rkCheck) {
            if (controls.item) controls.item->setChecked(options.*row.option);
            if (controls.button) controls.button->setChecked(options.*row.option);
        } else if (row.kind == RowKind::rkRadio) {
            // at throws when chosen gives an index without an item; a negative one turns into a
            // huge size_t and throws as well.
            controls.radioItems.at(size_t(row.radio.chosen(options)))->setChecked(true);
        }
    }
}

void TForm1::SetTopmost(bool onTop) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // Read before the flag changes, because the change hides the window; one that was not visible
    // yet must stay hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the style renews the native window, which hides it; the list
    // is made the drop target again for the new one.
    if (shown) show();
    Memo1->setAcceptDrops(true);
}

void TForm1::ShowMessage(const std::string& caption, const std::string& text, bool error) {
    // The help text ends each line with a carriage return, as the boxes of
    // Windows take it.
    QString shown = Text(text);
    shown.replace('\r', '\n');
    // trimmed removes the blank line that a closing carriage return would leave at the end of the
    // box.
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, Text(caption),
                    shown.trimmed(), QMessageBox::Ok, this);
    box.setObjectName(error ? "ErrorBox" : "HelpBox");
    box.exec();
}

void TForm1::FormKeyDown(const QKeyEvent& event) {
    // Alt+key keeps the key's meaning: only Alt let go alone opens the menu.
    altAlone_ = AltAlone(event);
    if (event.key() == Qt::Key_Menu) {
        PopupMenuFromKeyboard();
        return;
    }
    logic_.KeyDown(KeyCode(event), event.modifiers().testFlag(Qt::ControlModifier));
}

void TForm1::FormKeyUp(const QKeyEvent& event) {
    if (event.isAutoRepeat()) return;
    if (std::exchange(altAlone_, false) && AltAlone(event)) PopupMenuFromKeyboard();
}

void TForm1::PopupMenuFromKeyboard() {
    PopupMenu1->popup(ToolBar1->mapToGlobal(ToolBar1->rect().bottomLeft()));
}

void TForm1::changeEvent(QEvent* event) {
    // An Alt let go in another window, after Alt+Tab, opens nothing here.
    if (event->type() == QEvent::ActivationChange) altAlone_ = false;
    QWidget::changeEvent(event);
}

void TForm1::SelectWholeList() {
    Memo1->selectAll();
}

void TForm1::rmFileDrop1FileDroped(const QStringList& dropped) {
    logic_.Dropped(Utf8(dropped));
}

void TForm1::MIStartConvClick() {
    logic_.Start();
}

// Runs for every showing, including the one SetTopmost causes when it renews the native window.
// Repeats are not filtered here, so logic_ gets FirstShown again each time.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the showing is through, so the window is painted when the
    // command line's run begins; whether the window ever becomes active
    // does not matter.
    QTimer::singleShot(0, this, [this] { logic_.FirstShown(Utf8(arguments_)); });
}

// Blocks until the dialog is closed. Attempt 0 keeps the normal caption and later ones say the
// password was wrong. password is written only for paPassword; after a skip the caller's value is
// unchanged.
PasswordAnswer TForm1::AskPassword(const std::string& file, int attempt, std::string& password) {
    TPasswordDialog dialog(Text(file), this);
    if (attempt > 0) dialog.setWindowTitle(kWrongPasswordCaption);
    dialog.exec();
    const PasswordAnswer answer = dialog.Answer();
    if (answer == PasswordAnswer::paPassword) password = dialog.Password();
    return answer;
}

// Handles file drags on the list's viewport, which is the widget that receives them in a scrolling
// text field. Returning true keeps the event from Memo1; returning false lets a drag without URLs,
// such as plain text, take its usual course.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Memo1->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both
        // cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        QStringList paths;
        // URLs that are not local files are left out. If none is local, the logic still gets the
        // drop, with an empty list.
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile()) paths << QDir::toNativeSeparators(url.toLocalFile());
        drop->acceptProposedAction();
        rmFileDrop1FileDroped(paths);
        return true;
    }
    default:
        return false;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A run that pumps messages goes on under this handler; the core closes
    // the window when it is through.
    if (!logic_.CloseQuery()) {
        event->ignore();
        return;
    }
    // Reached only once the close is granted; a refused attempt has already returned above.
    logic_.Closing();
    event->accept();
}

std::string TForm1::ListText() const {
    return Memo1->toPlainText().toStdString();
}

// setPlainText emits textChanged, so logic_.ListChanged() runs inside this call just as it does
// when the user types.
void TForm1::SetListText(const std::string& text) {
    Memo1->setPlainText(Text(text));
}

void TForm1::SetStatusText(const std::string& text) {
    // The label may show the text cut; its tool tip shows all of it.
    Label1->setText(Text(text));
    Label1->setToolTip(Label1->text());
    emit StatusShown(Label1->text());
}

void TForm1::SetCountText(const std::string& text) {
    Label2->setText(Text(text));
}

void TForm1::ShowProgress(int position, int maximum, const std::string& text) {
    // No placeholder of the bar's format ("%p", "%v", "%m") can occur in it.
    AdvSmoothProgressBar1->setFormat(Text(text));
    // The range goes first because setValue ignores a value outside the current one: with an old
    // maximum of 10, position 20 of 50 would be lost. A maximum of 0 turns the bar into a busy
    // indicator.
    AdvSmoothProgressBar1->setRange(0, maximum);
    AdvSmoothProgressBar1->setValue(position);
}

void TForm1::ShowTaskbarProgress(int position, int maximum) {
    // Both setters publish a share; the second call is the one that carries the matching pair of
    // numbers.
    dwProgressBar1.SetMaximum(maximum);
    dwProgressBar1.SetPosition(position);
}

// Qt stacks override cursors, and each one set needs one restore. Returning early when nothing
// changes keeps this window's part of the stack to a single entry, which the destructor relies on.
void TForm1::SetWaitCursor(bool wait) {
    if (wait == waitCursor_) return;
    waitCursor_ = wait;
    if (wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Handles the events waiting in the queue, so clicks, drops and close requests can reach logic_
// while a run of its own is still on the call stack.
void TForm1::ProcessMessages() {
    QCoreApplication::processEvents();
}

// Goes through closeEvent like the user's close button, so CloseQuery is asked here too and can
// still refuse.
void TForm1::Close() {
    close();
}

void TForm1::ShowRunLog(const std::string& text, bool canOpen) {
    if (!runLog_) {
        runLog_ = new TRunLogDialog(this);
        connect(runLog_, &TRunLogDialog::OpenFolderClicked, this,
                [this] { logic_.OpenLogFolder(); });
    }
    runLog_->ShowLog(Text(text), canOpen);
}

void TForm1::OpenFolder(const std::string& folder) {
    Desktop.openUrl(QUrl::fromLocalFile(Text(folder)));
}

std::vector<std::string> TForm1::ChooseFiles(const std::string& caption) {
    return Utf8(Desktop.openFileNames(this, Text(caption), AddFilesFilter()));
}

std::string TForm1::ChooseFolder(const std::string& caption, const std::string& current) {
    return Desktop.existingDirectory(this, Text(caption), Text(current)).toStdString();
}
