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
#include <exception>

#include "VellumoVersion.h"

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
} // namespace

TForm1::TForm1(Automation& automation, std::filesystem::path programFolder, QStringList arguments,
               QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dwProgressBar1(*this), core_(*this, automation, std::move(programFolder)),
      arguments_(std::move(arguments)) {
    setObjectName("Form1");
    setWindowTitle("Vellumo v.1.12");
    resize(331, 276);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    CreateToolBar();
    layout->addWidget(ToolBar1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Drops are taken by the window's drop handler, not inserted as text.
    Memo1->viewport()->installEventFilter(this);
    Memo1->setAcceptDrops(true);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);
    layout->addWidget(Memo1, 1);

    AdvSmoothProgressBar1 = new QProgressBar(this);
    AdvSmoothProgressBar1->setObjectName("AdvSmoothProgressBar1");
    AdvSmoothProgressBar1->setAlignment(Qt::AlignCenter);
    AdvSmoothProgressBar1->setRange(0, 100);
    AdvSmoothProgressBar1->setValue(0);
    SetProgressPosition(0);
    layout->addWidget(AdvSmoothProgressBar1);

    auto* statusLine = new QHBoxLayout;
    statusLine->setContentsMargins(4, 2, 4, 2);
    Label3 = new QLabel("Кол-во файлов: ", this);
    Label3->setObjectName("Label3");
    Label2 = new QLabel("0", this);
    Label2->setObjectName("Label2");
    Label1 = new QLabel("Перетащите файлы сюда", this);
    Label1->setObjectName("Label1");
    statusLine->addWidget(Label3);
    statusLine->addWidget(Label2);
    statusLine->addSpacing(8);
    statusLine->addWidget(Label1, 1);
    layout->addLayout(statusLine);

    CreatePopupMenu();
    for (QWidget* owner :
         {static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(AdvSmoothProgressBar1)}) {
        owner->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { PopupMenu1->popup(owner->mapToGlobal(at)); });
    }
    ApplyTopmost();
}

TForm1::~TForm1() {
    if (waitCursor_) QApplication::restoreOverrideCursor();
    if (Form1 == this) Form1 = nullptr;
}

QToolButton* TForm1::AddToolButton(const char* name, int icon, const QString& hint, bool check) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolTip(hint);
    button->setCheckable(check);
    ToolBar1->addWidget(button);
    return button;
}

void TForm1::CreateToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    QFont bold = ToolBar1->font();
    bold.setBold(true);
    ToolBar1->setFont(bold);
    ToolBar1->setIconSize(QSize(20, 20));

    ToolButton1 = AddToolButton("ToolButton1", QStyle::SP_DialogCloseButton,
                                "Автозакрытие программы после конвертации (F2)", true);
    ToolButton5 =
        AddToolButton("ToolButton5", QStyle::SP_TitleBarShadeButton, "Поверх всех окон (F3)", true);
    ToolButton7 = AddToolButton("ToolButton7", QStyle::SP_ComputerIcon,
                                "Использовать Kompas Invisible (F4)", true);
    ToolButton9 =
        AddToolButton("ToolButton9", QStyle::SP_DialogResetButton, "Очистить список (F11)", false);
    ToolBar1->addSeparator();
    ToolButton6 = AddToolButton("ToolButton6", QStyle::SP_DialogSaveButton,
                                "Перезаписывать существующие файлы PDF (F5)", true);
    ToolButton2 = AddToolButton("ToolButton2", QStyle::SP_DirHomeIcon,
                                "Сохранение PDF в папку c программой (F6)", true);
    ToolButton4 = AddToolButton("ToolButton4", QStyle::SP_FileDialogListView,
                                "Разбить PDF на листы (F7)", true);
    ToolButton3 = AddToolButton("ToolButton3", QStyle::SP_FileDialogDetailedView,
                                "Объединять файлы PDF в один (F8)", true);
    ToolButton8 = AddToolButton("ToolButton8", QStyle::SP_FileDialogContentsView,
                                "Распределять листы по форматам в разных файлах (F9)", true);
    ToolBar1->addSeparator();
    StartConv =
        AddToolButton("StartConv", QStyle::SP_MediaPlay, "Запустить обработку (F10)", false);

    // A check button performs the click of its menu item, which sets the
    // button back from the item's new check mark.
    connect(ToolButton1, &QToolButton::clicked, this, [this] { MIAutoExit->trigger(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { MITopmost->trigger(); });
    connect(ToolButton7, &QToolButton::clicked, this, [this] { MIInvisible->trigger(); });
    connect(ToolButton6, &QToolButton::clicked, this, [this] { MIOverwrite->trigger(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { MIExeSave->trigger(); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { MISplitPDF->trigger(); });
    connect(ToolButton3, &QToolButton::clicked, this, [this] { MIMergePDF->trigger(); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { MIDistrByFormat->trigger(); });
    connect(ToolButton9, &QToolButton::clicked, this, &TForm1::ToolButton9Click);
    connect(StartConv, &QToolButton::clicked, this, &TForm1::MIStartConvClick);
}

QAction* TForm1::AddCheckItem(QMenu* menu, const char* name, const QString& caption,
                              const QString& key, bool BatchOptions::*option, QToolButton* button,
                              void (TForm1::*click)()) {
    // The key is shown beside the caption and bound nowhere: FormKeyDown
    // alone acts on it, so each key acts once.
    QAction* item = menu->addAction(key.isEmpty() ? caption : caption + '\t' + key);
    item->setObjectName(name);
    item->setCheckable(true);
    checkItems_.push_back({item, option, button});
    connect(item, &QAction::triggered, this, click);
    return item;
}

std::vector<QAction*> TForm1::AddRadioGroup(QMenu* menu, const char* name,
                                            const std::vector<QString>& captions, int chosen,
                                            void (TForm1::*choose)(int)) {
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    std::vector<QAction*> items;
    for (size_t i = 0; i < captions.size(); ++i) {
        QAction* item = menu->addAction(captions[i]);
        item->setObjectName(QString(name) + QString::number(i));
        item->setCheckable(true);
        item->setChecked(int(i) == chosen);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, choose, i] { (this->*choose)(int(i)); });
        items.push_back(item);
    }
    return items;
}

void TForm1::CreatePopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    MIHelp = PopupMenu1->addAction("Помощь по ключам запуска\tF1");
    MIHelp->setObjectName("MIHelp");
    connect(MIHelp, &QAction::triggered, this, &TForm1::MIHelpClick);
    MIAutoExit = AddCheckItem(PopupMenu1, "MIAutoExit", "Автозакрытие программы", "F2",
                              &BatchOptions::MIAutoExit, ToolButton1, &TForm1::MIAutoExitClick);
    MITopmost = AddCheckItem(PopupMenu1, "MITopmost", "Поверх всех окон", "F3",
                             &BatchOptions::MITopmost, ToolButton5, &TForm1::MITopmostClick);
    MIInvisible = AddCheckItem(PopupMenu1, "MIInvisible", "Компас Invisible", "F4",
                               &BatchOptions::MIInvisible, ToolButton7, &TForm1::MIInvisibleClick);
    MISubFolders = AddCheckItem(PopupMenu1, "MISubFolders", "Учитывать вложенные папки", "",
                                &BatchOptions::MISubFolders, nullptr, &TForm1::MISubFoldersClick);
    PopupMenu1->addSeparator();

    MIConvParams = PopupMenu1->addMenu("Параметры конвертации");
    MIConvParams->setObjectName("MIConvParams");
    const BatchOptions& options = core_.Options();
    const QString kompas = "Настройки Компаса";
    MIColor = AddRadioGroup(
        MIConvParams, "MIColor",
        {kompas, "Черный", "Установл. для вида", "Установл. для слоя", "Установл. для объекта"},
        int(options.color), &TForm1::ChooseColor);
    MIConvParams->addSeparator();
    MIClip = AddRadioGroup(MIConvParams, "MIClip",
                           {kompas, "Обрезать по формату", "Не обрезать по формату"},
                           int(options.clip), &TForm1::ChooseClip);
    MIConvParams->addSeparator();
    MIGreyScale = AddRadioGroup(MIConvParams, "MIGreyScale",
                                {kompas, "Оттенки серого", "Нет оттенков серого"},
                                int(options.greyScale), &TForm1::ChooseGreyScale);
    MIConvParams->addSeparator();
    MIThinLines = AddRadioGroup(MIConvParams, "MIThinLines",
                                {kompas, "Все линии тонкие", "Норм. толщина линий"},
                                int(options.thinLines), &TForm1::ChooseThinLines);
    MIConvParams->addSeparator();
    MIRes = AddRadioGroup(
        MIConvParams, "MIRes",
        {kompas, "Разрешение 96", "Разрешение 150", "Разрешение 300", "Разрешение 600"},
        int(options.resolution), &TForm1::ChooseRes);
    MIConvParams->addSeparator();
    MISaveConvParams =
        AddCheckItem(MIConvParams, "MISaveConvParams", "Сохранить настройки", "",
                     &BatchOptions::MISaveConvParams, nullptr, &TForm1::MISaveConvParamsClick);

    MIOverwrite = AddCheckItem(PopupMenu1, "MIOverwrite", "Перезаписывать файлы", "F5",
                               &BatchOptions::MIOverwrite, ToolButton6, &TForm1::MIOverwriteClick);
    MIExeSave = AddCheckItem(PopupMenu1, "MIExeSave", "Сохранять в папку программы", "F6",
                             &BatchOptions::MIExeSave, ToolButton2, &TForm1::MIExeSaveClick);
    MISplitPDF = AddCheckItem(PopupMenu1, "MISplitPDF", "Разбить PDF на листы", "F7",
                              &BatchOptions::MISplitPDF, ToolButton4, &TForm1::MISplitPDFClick);
    MIMergePDF = AddCheckItem(PopupMenu1, "MIMergePDF", "Объединять файлы PDF", "F8",
                              &BatchOptions::MIMergePDF, ToolButton3, &TForm1::MIMergePDFClick);
    MIDistrByFormat =
        AddCheckItem(PopupMenu1, "MIDistrByFormat", "Распределять по форматам", "F9",
                     &BatchOptions::MIDistrByFormat, ToolButton8, &TForm1::MIDistrByFormatClick);
    PopupMenu1->addSeparator();
    MIStartConv = PopupMenu1->addAction("Запуск обработки\tF10");
    MIStartConv->setObjectName("MIStartConv");
    connect(MIStartConv, &QAction::triggered, this, &TForm1::MIStartConvClick);
    ShowOptions();
}

void TForm1::ShowOptions() {
    const BatchOptions& options = core_.Options();
    for (const CheckItem& check : checkItems_) {
        check.item->setChecked(options.*check.option);
        if (check.button) check.button->setChecked(options.*check.option);
    }
}

void TForm1::ItemClicked(QAction* item) {
    for (const CheckItem& check : checkItems_) {
        if (check.item != item) continue;
        core_.Options().*check.option = item->isChecked();
        if (check.button) check.button->setChecked(item->isChecked());
    }
}

void TForm1::MIAutoExitClick() {
    ItemClicked(MIAutoExit);
}
void TForm1::MIInvisibleClick() {
    ItemClicked(MIInvisible);
}
void TForm1::MISubFoldersClick() {
    ItemClicked(MISubFolders);
}
void TForm1::MIOverwriteClick() {
    ItemClicked(MIOverwrite);
}
void TForm1::MIExeSaveClick() {
    ItemClicked(MIExeSave);
}
void TForm1::MISplitPDFClick() {
    ItemClicked(MISplitPDF);
}
void TForm1::MIMergePDFClick() {
    ItemClicked(MIMergePDF);
}
void TForm1::MIDistrByFormatClick() {
    ItemClicked(MIDistrByFormat);
}
void TForm1::MISaveConvParamsClick() {
    ItemClicked(MISaveConvParams);
}

void TForm1::MITopmostClick() {
    ItemClicked(MITopmost);
    ApplyTopmost();
}

void TForm1::ApplyTopmost() {
    const bool onTop = core_.Options().MITopmost;
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the style renews the native window, which hides it; the list
    // is made the drop target again for the new one.
    if (shown) show();
    Memo1->setAcceptDrops(true);
}

void TForm1::ChooseColor(int item) {
    core_.Options().color = ColorItem(item);
}
void TForm1::ChooseClip(int item) {
    core_.Options().clip = ClipItem(item);
}
void TForm1::ChooseGreyScale(int item) {
    core_.Options().greyScale = GreyScaleItem(item);
}
void TForm1::ChooseThinLines(int item) {
    core_.Options().thinLines = ThinLinesItem(item);
}
void TForm1::ChooseRes(int item) {
    core_.Options().resolution = ResItem(item);
}

void TForm1::MIHelpClick() {
    QStringList lines;
    for (const std::string& line : SwitchHelpLines())
        lines << Text(line);
    // Which version is running, for reports of a fault.
    lines << "" << QString("%1 %2").arg(kApplicationTitle, kVellumoVersion);
    QMessageBox box(QMessageBox::NoIcon, kHelpCaption, lines.join('\n'), QMessageBox::Ok, this);
    box.setObjectName("HelpBox");
    box.exec();
}

void TForm1::ToolButton9Click() {
    core_.ClearList();
}

void TForm1::FormKeyDown(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_F1:
        MIHelp->trigger();
        break;
    case Qt::Key_F2:
        MIAutoExit->trigger();
        break;
    case Qt::Key_F3:
        MITopmost->trigger();
        break;
    case Qt::Key_F4:
        MIInvisible->trigger();
        break;
    case Qt::Key_F5:
        MIOverwrite->trigger();
        break;
    case Qt::Key_F6:
        MIExeSave->trigger();
        break;
    case Qt::Key_F7:
        MISplitPDF->trigger();
        break;
    case Qt::Key_F8:
        MIMergePDF->trigger();
        break;
    case Qt::Key_F9:
        MIDistrByFormat->trigger();
        break;
    case Qt::Key_F10:
        MIStartConv->trigger();
        break;
    case Qt::Key_F11:
        ToolButton9Click();
        break;
    case Qt::Key_A:
        if (event.modifiers().testFlag(Qt::ControlModifier)) Memo1->selectAll();
        break;
    default:
        break;
    }
}

void TForm1::rmFileDrop1FileDroped(const QStringList& dropped) {
    core_.rmFileDrop1FileDroped(Utf8(dropped));
}

void TForm1::Memo1Change() {
    core_.Memo1Change();
}

void TForm1::FormActivate() {
    if (activated_) return;
    activated_ = true;
    const bool run = core_.FormActivate(Utf8(arguments_));
    ShowOptions();
    ApplyTopmost();
    if (run) MIStartConvClick();
}

void TForm1::MIStartConvClick() {
    // A start from a key or click handled while a run pumps messages is
    // refused (the core refuses it as well).
    if (core_.Running()) return;
    try {
        core_.MIStartConvClick();
        ShowFormatCounts();
    } catch (const std::exception& error) {
        ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowError("Unknown error");
    }
}

void TForm1::ShowFormatCounts() {
    // After a run that sorted by format, the sheets of each format follow the
    // summary, so the print shop's counts are seen without opening the report.
    const RunReport& run = core_.LastRun();
    if (run.end != RunEnd::reSummary || run.formats.empty() || !core_.Options().MIDistrByFormat)
        return;
    QStringList counts;
    for (const FormatTotal& total : run.formats)
        counts << QString::fromStdString(total.format) + ": " + QString::number(total.sheets);
    Label1->setText(Label1->text() + "  (" + counts.join(", ") + ")");
}

void TForm1::ShowError(const QString& message) {
    // The core has set the cursor and the bar back already; a box over a
    // wait cursor would look as if the program still worked.
    SetWaitCursor(false);
    SetProgressPosition(0);
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, message, QMessageBox::Ok, this);
    box.setObjectName("ErrorBox");
    box.exec();
}

PasswordAnswer TForm1::AskPassword(const std::string& file, int attempt, std::string& password) {
    const bool wait = waitCursor_;
    SetWaitCursor(false);
    TPasswordDialog dialog(Text(file), this);
    if (attempt > 0) dialog.setWindowTitle("Пароль неверен");
    dialog.exec();
    SetWaitCursor(wait);
    const PasswordAnswer answer = dialog.Answer();
    if (answer == PasswordAnswer::paPassword) password = dialog.Password();
    return answer;
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_)
        // After the activation is through, so the window is painted when the
        // command line's run begins.
        QTimer::singleShot(0, this, &TForm1::FormActivate);
    return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Memo1->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData()->hasUrls()) return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        QStringList paths;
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
    if (!core_.FormCloseQuery()) {
        event->ignore();
        return;
    }
    core_.FormClose();
    event->accept();
}

std::string TForm1::ListText() const {
    return Memo1->toPlainText().toStdString();
}

void TForm1::SetListText(const std::string& text) {
    Memo1->setPlainText(Text(text));
}

void TForm1::SetStatusText(const std::string& text) {
    Label1->setText(Text(text));
    emit StatusShown(Label1->text());
}

void TForm1::SetCountText(const std::string& text) {
    Label2->setText(Text(text));
}

void TForm1::SetProgressMaximum(int maximum) {
    AdvSmoothProgressBar1->setMaximum(maximum);
    SetProgressPosition(AdvSmoothProgressBar1->value());
}

void TForm1::SetProgressPosition(int position) {
    AdvSmoothProgressBar1->setValue(position);
    const int maximum = AdvSmoothProgressBar1->maximum();
    const double percent = maximum > 0 ? 100.0 * position / maximum : 0;
    AdvSmoothProgressBar1->setFormat(QString::asprintf("%.0f%%", percent));
}

void TForm1::SetTaskbarMaximum(int maximum) {
    dwProgressBar1.SetMaximum(maximum);
}

void TForm1::SetTaskbarPosition(int position) {
    dwProgressBar1.SetPosition(position);
}

void TForm1::SetWaitCursor(bool wait) {
    if (wait == waitCursor_) return;
    waitCursor_ = wait;
    if (wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TForm1::ProcessMessages() {
    QCoreApplication::processEvents();
}

void TForm1::Close() {
    close();
}
