// The option set as the window shows it: menu, tool bar and keys in step,
// defaults, the help box, stay on top, the pop-up menu from the mouse and the
// keyboard, the status line within the window.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "GuiTestSupport.h"
#include "OptionTable.h"
#include "VellumoVersion.h"

namespace {
// One on/off option with its faces in the window. The members are pointers to members, not
// objects, so a single table serves the fresh form of each test: form.*o.item is the menu item,
// form.*o.button the tool button and Options().*o.option the value in the core.
struct CheckOption {
    QAction* TForm1::*item;
    bool BatchOptions::*option;
    bool byDefault;
    int key;
    QToolButton* TForm1::*button;
};

// What the option table says the window shows for its row of that name:
// the menu item's text, key included, and the tool button's hint.
QString CaptionOf(const char* name) {
    // The name has to be a row of the option table, because the result of the lookup is
    // dereferenced at once.
    return QString::fromStdString(ItemText(*RowNamed(name)));
}
QString HintOf(const QToolButton* button) {
    // Rows without a tool button have a null button, so that is tested before the name is
    // compared. A button found in no row gives an empty hint, which callers must tell from a real
    // one.
    for (const OptionRow& row : OptionRows())
        if (row.button && button->objectName() == row.button)
            return QString::fromStdString(HintText(row));
    return {};
}
QString CaptionOf(const QAction* item) {
    // The item's object name doubles as its row name in the option table. The temporary string
    // lives until the call returns, and the caption is a QString of its own.
    return CaptionOf(item->objectName().toStdString().c_str());
}

const std::vector<CheckOption>& CheckOptions() {
    // In key order, F2 to F9, while the button numbers follow the tool bar's own numbering: F3
    // belongs to ToolButton5 and F7 to ToolButton4. MITopmost is the one option here that starts
    // switched on.
    static const std::vector<CheckOption> options = {
        {&TForm1::MIAutoExit, &BatchOptions::MIAutoExit, false, Qt::Key_F2, &TForm1::ToolButton1},
        {&TForm1::MITopmost, &BatchOptions::MITopmost, true, Qt::Key_F3, &TForm1::ToolButton5},
        {&TForm1::MIInvisible, &BatchOptions::MIInvisible, false, Qt::Key_F4, &TForm1::ToolButton7},
        {&TForm1::MIOverwrite, &BatchOptions::MIOverwrite, false, Qt::Key_F5, &TForm1::ToolButton6},
        {&TForm1::MIExeSave, &BatchOptions::MIExeSave, false, Qt::Key_F6, &TForm1::ToolButton2},
        {&TForm1::MISplitPDF, &BatchOptions::MISplitPDF, false, Qt::Key_F7, &TForm1::ToolButton4},
        {&TForm1::MIMergePDF, &BatchOptions::MIMergePDF, false, Qt::Key_F8, &TForm1::ToolButton3},
        {&TForm1::MIDistrByFormat, &BatchOptions::MIDistrByFormat, false, Qt::Key_F9,
         &TForm1::ToolButton8},
    };
    return options;
}

// Turns a menu's or tool bar's actions into names that can be compared as one list, order
// included. A separator becomes "-" without calling of, which therefore has to return an object
// for the other actions only.
QStringList Names(const QList<QAction*>& actions, const std::function<QObject*(QAction*)>& of) {
    QStringList names;
    for (QAction* action : actions)
        names << (action->isSeparator() ? "-" : of(action)->objectName());
    return names;
}

class WindowOptionsTest : public WindowTest {
protected:
    // Every option as menu item, tool button and core option agree on it.
    void ExpectInStep() {
        for (const CheckOption& o : CheckOptions()) {
            // The menu item is the reference; button and core are each compared with it, so two
            // passes mean that all three agree.
            const bool on = (form.*o.item)->isChecked();
            const std::string name = (form.*o.item)->objectName().toStdString();
            EXPECT_EQ((form.*o.button)->isChecked(), on) << name;
            EXPECT_EQ(form.Core().Options().*o.option, on) << name;
        }
    }
};

TEST_F(WindowOptionsTest, WindowAndDefaults) {
    EXPECT_EQ(form.windowTitle(), "Vellumo v.1.12");
    EXPECT_EQ(form.size(), QSize(331, 276));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.Label3->text(), "Кол-во файлов: ");
    EXPECT_EQ(form.Label2->text(), "0");
    EXPECT_EQ(form.Label1->text(), "Перетащите файлы сюда");
    EXPECT_EQ(form.AdvSmoothProgressBar1->text(), "0%");
    EXPECT_FALSE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(form.ToolBar1->font().bold());

    for (const CheckOption& o : CheckOptions()) {
        const std::string name = (form.*o.item)->objectName().toStdString();
        EXPECT_EQ((form.*o.item)->text(), CaptionOf(name.c_str()));
        EXPECT_EQ((form.*o.item)->isChecked(), o.byDefault) << name;
        EXPECT_TRUE((form.*o.button)->isCheckable());
        EXPECT_EQ((form.*o.button)->toolTip(), HintOf(form.*o.button));
    }
    ExpectInStep();
    EXPECT_EQ(form.MIHelp->text(), CaptionOf(form.MIHelp));
    EXPECT_EQ(form.MISubFolders->text(), "Учитывать вложенные папки");
    EXPECT_FALSE(form.MISubFolders->isChecked());
    EXPECT_EQ(form.MIStartConv->text(), CaptionOf(form.MIStartConv));
    EXPECT_EQ(form.MIConvParams->title(), "Параметры конвертации");
    // These two buttons start commands and are not in CheckOptions, so they are checked apart. The
    // hint must be non-empty first, or a button without a row would pass by comparing one empty
    // text with another.
    for (const QToolButton* button : {form.ToolButton9, form.StartConv}) {
        ASSERT_FALSE(HintOf(button).isEmpty());
        EXPECT_EQ(button->toolTip(), HintOf(button));
    }

    // An entry that opens a submenu is named by its QMenu, a plain entry by the action itself.
    const auto self = [](QAction* a) -> QObject* {
        return a->menu() ? static_cast<QObject*>(a->menu()) : a;
    };
    EXPECT_EQ(Names(form.PopupMenu1->actions(), self),
              QStringList(
                  {"MIHelp",     "MIAutoExit",      "MITopmost",     "MIInvisible", "MISubFolders",
                   "-",          "MIConvParams",    "MIOverwrite",   "MIExeSave",   "MISplitPDF",
                   "MIMergePDF", "MIDistrByFormat", "MIBookmarks",   "-",           "MIStartConv",
                   "MIFormats",  "MIPageLabels",    "MIOrientation", "MIReviewSet", "-",
                   "MIAddFiles", "MIAddFolder",     "MIOutputDir",   "MILog",       "MIAbout"}));
    // The tool bar holds its buttons through wrapping actions, so the name has to be read from the
    // widget behind each action.
    const auto button = [this](QAction* a) -> QObject* {
        return form.ToolBar1->widgetForAction(a);
    };
    EXPECT_EQ(Names(form.ToolBar1->actions(), button),
              QStringList({"ToolButton1", "ToolButton5", "ToolButton7", "ToolButton9", "-",
                           "ToolButton6", "ToolButton2", "ToolButton4", "ToolButton3",
                           "ToolButton8", "-", "StartConv"}));

    // Conversion parameters: five exclusive groups on "Настройки Компаса".
    for (const auto* group :
         {&form.MIColor, &form.MIClip, &form.MIGreyScale, &form.MIThinLines, &form.MIRes}) {
        // front() needs a non-empty group, hence the ASSERT. Item 0 is the default in all five
        // groups, and an exclusive action group is what unchecks the old item when another is
        // chosen.
        ASSERT_FALSE(group->empty());
        EXPECT_EQ(group->front()->text(), "Настройки Компаса");
        EXPECT_TRUE(group->front()->isChecked());
        EXPECT_TRUE(group->front()->actionGroup()->isExclusive());
    }
    EXPECT_EQ(form.MIColor[2]->text(), "Установл. для вида");
    EXPECT_EQ(form.MIRes[4]->text(), "Разрешение 600");
    EXPECT_EQ(form.MISaveConvParams->text(), "Сохранить настройки");
    // Compares the whole set, so an option without a line of its own above must also start at its
    // default.
    EXPECT_EQ(form.Core().Options(), BatchOptions());
}

TEST_F(WindowOptionsTest, EachKeyTogglesOnlyItsOptionWhateverModifiersAreHeld) {
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
        for (const CheckOption& o : CheckOptions()) {
            SCOPED_TRACE((form.*o.item)->objectName().toStdString());
            const BatchOptions before = form.Core().Options();
            BatchOptions expected = before;
            // Flips one field in a copy of the whole set and compares the sets, so a key that also
            // changes some other option fails. For F7 with Shift held, expected is before with
            // MISplitPDF inverted and nothing else touched.
            expected.*o.option = !(before.*o.option);
            PressKey(form.Memo1, o.key, held);
            EXPECT_EQ(form.Core().Options(), expected);
            ExpectInStep();
            // The second press must undo the first, which also hands the next key an unchanged
            // starting point.
            PressKey(form.Memo1, o.key, held);
            EXPECT_EQ(form.Core().Options(), before);
        }
    }
    ExpectInStep();
}

TEST_F(WindowOptionsTest, EachButtonAndItemTogglesOnlyItsOwnOption) {
    for (const CheckOption& o : CheckOptions()) {
        SCOPED_TRACE((form.*o.item)->objectName().toStdString());
        const BatchOptions before = form.Core().Options();
        BatchOptions expected = before;
        // The option is switched by its button and switched back by its menu item. Each half is
        // compared with the whole set, so either face must reach the same option and no other.
        expected.*o.option = !(before.*o.option);
        (form.*o.button)->click();
        EXPECT_EQ(form.Core().Options(), expected);
        ExpectInStep();
        (form.*o.item)->trigger();
        EXPECT_EQ(form.Core().Options(), before);
        ExpectInStep();
    }
}

TEST_F(WindowOptionsTest, RadioItemsShowTheirCaptionsAndSetTheirOwnGroup) {
    // One radio group: its items in the form, their captions by index, and a setter that writes
    // index i into the matching option. The setters capture nothing, so a plain function pointer
    // can hold them.
    struct Group {
        std::vector<QAction*> TForm1::*items;
        QStringList captions;
        void (*set)(BatchOptions&, int);
    };
    const Group groups[] = {
        {&TForm1::MIColor,
         {"Настройки Компаса", "Черный", "Установл. для вида", "Установл. для слоя",
          "Установл. для объекта"},
         [](BatchOptions& o, int i) { o.color = ColorItem(i); }},
        {&TForm1::MIClip,
         {"Настройки Компаса", "Обрезать по формату", "Не обрезать по формату"},
         [](BatchOptions& o, int i) { o.clip = ClipItem(i); }},
        {&TForm1::MIGreyScale,
         {"Настройки Компаса", "Оттенки серого", "Нет оттенков серого"},
         [](BatchOptions& o, int i) { o.greyScale = GreyScaleItem(i); }},
        {&TForm1::MIThinLines,
         {"Настройки Компаса", "Все линии тонкие", "Норм. толщина линий"},
         [](BatchOptions& o, int i) { o.thinLines = ThinLinesItem(i); }},
        {&TForm1::MIRes,
         {"Настройки Компаса", "Разрешение 96", "Разрешение 150", "Разрешение 300",
          "Разрешение 600"},
         [](BatchOptions& o, int i) { o.resolution = ResItem(i); }},
    };
    // The groups stand in this order in the submenu, each closed by a separator.
    QStringList submenu;
    for (QAction* action : form.MIConvParams->actions())
        submenu << (action->isSeparator() ? "-" : action->text());
    QStringList expectedSubmenu;
    // Builds the expected submenu from the same table that drives the clicks below: five captions
    // and "-" for colour, three and "-" for clipping, and so on, with the save item last.
    for (const Group& group : groups)
        expectedSubmenu << group.captions << "-";
    expectedSubmenu << "Сохранить настройки";
    EXPECT_EQ(submenu, expectedSubmenu);

    for (const Group& group : groups) {
        const std::vector<QAction*>& items = form.*group.items;
        ASSERT_EQ(int(items.size()), group.captions.size());
        // Goes from the last item down because item 0 is already chosen at the start. For MIRes
        // the order is 4, 3, 2, 1, 0, so each trigger makes a real change, and the group ends on
        // its default again before the next one is tried.
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            SCOPED_TRACE(group.captions[i].toStdString());
            EXPECT_EQ(items[size_t(i)]->text(), group.captions[i]);
            BatchOptions expected = form.Core().Options();
            group.set(expected, i);
            items[size_t(i)]->trigger();
            EXPECT_EQ(form.Core().Options(), expected);
            // Looks at the whole group and not just at the item triggered: exactly item i may be
            // checked, so the one chosen before must have been cleared.
            for (size_t j = 0; j < items.size(); ++j)
                EXPECT_EQ(items[j]->isChecked(), int(j) == i);
        }
    }
}

// The groups of the joined files each stand in a submenu of their own, the
// first item chosen; choosing an item sets the option.
TEST_F(WindowOptionsTest, JoinedFileGroupsHaveSubmenusOfTheirOwn) {
    // Here the submenu is looked up by object name instead of through a form member, so the group
    // carries that name and the title it must show.
    struct Group {
        const char* submenu;
        QString title;
        QStringList captions;
        std::function<void(BatchOptions&, int)> set;
    };
    const Group groups[] = {
        {"MIOrientation",
         "Ориентация листов",
         {"Как в чертеже", "Книжная", "Альбомная"},
         [](BatchOptions& o, int i) { o.orientation = OrientItem(i); }},
        {"MIReviewSet",
         "Уменьшенный комплект",
         {"Нет", "A3", "A4"},
         [](BatchOptions& o, int i) { o.review = ReviewItem(i); }},
    };
    auto* labels = form.PopupMenu1->findChild<QAction*>("MIPageLabels");
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->text(), "Метки страниц");
    EXPECT_TRUE(labels->isChecked());
    // Page labels start switched on, so one trigger turns them off. They stay off for the rest of
    // the test, which does no harm: each expected set below is copied from the options as they
    // then stand.
    labels->trigger();
    EXPECT_FALSE(form.Core().Options().MIPageLabels);
    for (const Group& group : groups) {
        SCOPED_TRACE(group.submenu);
        auto* menu = form.PopupMenu1->findChild<QMenu*>(group.submenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), group.title);
        QList<QAction*> items;
        QStringList texts;
        // Separators are left out so that a position in items equals the position in captions and
        // the number given to the setter.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) {
                items << action;
                texts << action->text();
            }
        // An equal list also means that items is not empty and that each index used below exists,
        // which front() and the loop depend on.
        ASSERT_EQ(texts, group.captions);
        EXPECT_TRUE(items.front()->isChecked());
        // Downwards again, since item 0 is the one checked at the start. For "A4", "A3" and "Нет"
        // the setter gets 2, 1 and 0.
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            BatchOptions expected = form.Core().Options();
            group.set(expected, i);
            items[i]->trigger();
            EXPECT_EQ(form.Core().Options(), expected);
            for (int j = 0; j < int(items.size()); ++j)
                EXPECT_EQ(items[j]->isChecked(), j == i);
        }
    }
}

TEST_F(WindowOptionsTest, PopupMenuOpensOnTheToolBarAndTheProgressBar) {
    form.show();
    for (QWidget* owner : {static_cast<QWidget*>(form.ToolBar1),
                           static_cast<QWidget*>(form.AdvSmoothProgressBar1)}) {
        SCOPED_TRACE(owner->objectName().toStdString());
        // A menu left open by the previous owner would make the check below pass without a new one
        // being opened, so it has to be closed at the start of each round.
        ASSERT_FALSE(form.PopupMenu1->isVisible());
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                owner->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(owner, &event);
        EXPECT_TRUE(form.PopupMenu1->isVisible());
        form.PopupMenu1->close();
    }
    // The counter-example: the status label is not an owner of the pop-up menu, and the same kind
    // of event sent to it must leave the menu closed.
    QContextMenuEvent onList(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(form.Label1, &onList);
    EXPECT_FALSE(form.PopupMenu1->isVisible());
}

TEST_F(WindowOptionsTest, PopupMenuOpensFromTheMenuKeyAndAltAlone) {
    form.show();
    Touch("a.pdf");
    form.Memo1->setPlainText(At("a.pdf"));
    // Has to listen before the cases run, because the status text checked afterwards comes from
    // the Shift+F10 case. The list holds a file so that this run has something to work on.
    QSignalSpy statuses(&form, &TForm1::StatusShown);
    // A case is a function and not a key code, since some need modifiers, another target widget or
    // an event between press and release.
    const struct {
        const char* keys;
        std::function<void()> press;
        bool opens;
    } cases[] = {
        {"Menu", [this] { QTest::keyClick(form.Memo1, Qt::Key_Menu); }, true},
        {"Alt", [this] { QTest::keyClick(form.Memo1, Qt::Key_Alt); }, true},
        {"Alt on a tool button", [this] { QTest::keyClick(form.ToolButton3, Qt::Key_Alt); }, true},
        // Alt+F7 is F7, Shift+Alt switches the keyboard layout.
        {"Alt+F7", [this] { QTest::keyClick(form.Memo1, Qt::Key_F7, Qt::AltModifier); }, false},
        {"Shift+Alt", [this] { QTest::keyClick(form.Memo1, Qt::Key_Alt, Qt::ShiftModifier); },
         false},
        {"Alt, another window, Alt let go",
         [this] {
             // Press and release are sent apart with an activation change between them. Alt let go
             // after the user went to another window, as with Alt+Tab, must not open the menu.
             QTest::keyPress(form.Memo1, Qt::Key_Alt);
             QEvent away(QEvent::ActivationChange);
             QApplication::sendEvent(&form, &away);
             QTest::keyRelease(form.Memo1, Qt::Key_Alt);
         },
         false},
        // Shift+F10 is F10: a run, no menu.
        {"Shift+F10", [this] { QTest::keyClick(form.Memo1, Qt::Key_F10, Qt::ShiftModifier); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // The cases share one form, so a menu left from the case before would hide a key that
        // opens nothing.
        ASSERT_FALSE(form.PopupMenu1->isVisible());
        c.press();
        EXPECT_EQ(form.PopupMenu1->isVisible(), c.opens);
        form.PopupMenu1->close();
    }
    // These look back at the cases that opened no menu: the keys must still have done their own
    // work. Alt+F7 was pressed once and left splitting on; Shift+F10 started a run, whose first
    // status was "Конвертация..." and which is over by now.
    EXPECT_TRUE(form.MISplitPDF->isChecked());
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first().at(0).toString(), "Конвертация...");
    EXPECT_FALSE(form.Running());

    // The context menu event the platform makes of the menu key opens no
    // second menu, the list's own; a right click on the list still does.
    QStringList popups;
    // Sent to the viewport, where a text widget gets its mouse events. Two events are sent and one
    // "QMenu" is expected in popups, so a menu for the keyboard event as well would give two
    // entries and fail.
    for (QContextMenuEvent::Reason reason :
         {QContextMenuEvent::Keyboard, QContextMenuEvent::Mouse}) {
        QContextMenuEvent event(reason, QPoint(5, 5),
                                form.Memo1->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.Memo1->viewport(), &event);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popups << popup->metaObject()->className();
            popup->close();
        }
    }
    EXPECT_EQ(popups, QStringList({"QMenu"}));
    EXPECT_FALSE(form.PopupMenu1->isVisible());
}

TEST_F(WindowOptionsTest, LongStatusKeepsTheWindowsSizeAndIsCutWithAllOfItInTheTip) {
    form.show();
    QApplication::processEvents();
    // Builds a status far too long for a window 331 wide. The size is checked after the events are
    // processed, because a label asking for more room would widen the window through its layout
    // only then.
    QString status = "Объединено файлов: 6; Листов: 48  (";
    for (const char* format : {"A4", "A3", "A2", "A1", "A0", "A4x3", "A3x3", "A0x2"})
        status += QString(format) + ": 6 листов, ";
    status += "A4x4: 0 листов)";
    form.SetStatusText(status.toStdString());
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(331, 276));
    EXPECT_LE(form.frameGeometry().width(), form.screen()->availableGeometry().width());
    EXPECT_EQ(form.Label1->text(), status);
    EXPECT_EQ(form.Label1->toolTip(), status);
    const QString narrow = form.Label1->ShownText();
    EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
    // chopped(1) takes off the ellipsis; what remains must be the beginning of the status, with
    // nothing reworded or cut from the middle.
    EXPECT_TRUE(status.startsWith(narrow.chopped(1)));
    EXPECT_LE(form.Label1->fontMetrics().horizontalAdvance(narrow),
              form.Label1->contentsRect().width());

    // Made wider, the label shows more; a status that fits is shown whole.
    form.resize(600, 276);
    QApplication::processEvents();
    // The wider window has to show more characters of the same status without the text being set
    // again, so the cut is worked out anew from the current width.
    EXPECT_GT(form.Label1->ShownText().size(), narrow.size());
    form.SetStatusText("Сконвертировано файлов: 0");
    EXPECT_EQ(form.Label1->ShownText(), "Сконвертировано файлов: 0");
    EXPECT_EQ(form.Label1->toolTip(), "Сконвертировано файлов: 0");
}

TEST_F(WindowOptionsTest, KeyActsOnceAndStillReachesTheList) {
    // The list ignores F7, so the key goes on to the list's parents too.
    struct Counter : QObject {
        int presses = 0;
        // Counts the presses and returns false, so the event goes on to the list as if no filter
        // were there. The counter is a local object; Qt drops a destroyed filter from the widget's
        // list by itself.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) ++presses;
            return false;
        }
    } counter;
    form.Memo1->installEventFilter(&counter);
    PressKey(form.Memo1, Qt::Key_F7, Qt::ShiftModifier);
    // One press must arrive once: zero would mean the window swallowed the key, two that it was
    // sent again. The option checked next shows that it was toggled an odd number of times, where
    // a second toggle on a parent would have put it back.
    EXPECT_EQ(counter.presses, 1);
    EXPECT_TRUE(form.MISplitPDF->isChecked());
    EXPECT_TRUE(form.ToolButton4->isChecked());
    // Keys sent to the window itself or to a tool button act as well.
    PressKey(&form, Qt::Key_F7);
    // Splitting was on from Shift+F7 above, so this single press on the window turns it off.
    EXPECT_FALSE(form.MISplitPDF->isChecked());
    PressKey(form.ToolButton3, Qt::Key_F8);
    EXPECT_TRUE(form.MIMergePDF->isChecked());
}

TEST_F(WindowOptionsTest, ButtonsAndItemsFollowEachOther) {
    form.ToolButton4->click();
    EXPECT_TRUE(form.MISplitPDF->isChecked());
    EXPECT_TRUE(form.Core().Options().MISplitPDF);
    form.ToolButton4->click();
    EXPECT_FALSE(form.MISplitPDF->isChecked());
    form.MIDistrByFormat->trigger();
    EXPECT_TRUE(form.ToolButton8->isChecked());
    EXPECT_TRUE(form.Core().Options().MIDistrByFormat);
    form.MISubFolders->trigger();
    EXPECT_TRUE(form.Core().Options().MISubFolders);
    form.MISaveConvParams->trigger();
    EXPECT_TRUE(form.Core().Options().MISaveConvParams);
    ExpectInStep();

    form.MIRes[3]->trigger();
    form.MIColor[4]->trigger();
    form.MIClip[2]->trigger();
    // Item index and option value go together: MIRes[3] gives MIRes3, MIColor[4] gives MIColor4.
    // All three are read after the last trigger, so a choice in one group must not have reset
    // another.
    EXPECT_EQ(form.Core().Options().resolution, ResItem::MIRes3);
    EXPECT_EQ(form.Core().Options().color, ColorItem::MIColor4);
    EXPECT_EQ(form.Core().Options().clip, ClipItem::MIClip2);
    EXPECT_FALSE(form.MIRes[0]->isChecked());
    // The default can be chosen again like any other item, and doing so clears the item chosen
    // before.
    form.MIRes[0]->trigger();
    EXPECT_EQ(form.Core().Options().resolution, ResItem::MIRes0);
    EXPECT_FALSE(form.MIRes[3]->isChecked());
}

TEST_F(WindowOptionsTest, CtrlASelectsTheWholeListAlsoWithShift) {
    for (Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
        form.Memo1->setPlainText("a.pdf\nb.pdf\nc.cdw");
        PressKey(form.Memo1, Qt::Key_A, held);
        // QTextCursor gives line breaks in a selection as U+2029 and not as "\n". Three lines
        // joined by two such marks mean that the whole list is selected.
        EXPECT_EQ(form.Memo1->textCursor().selectedText(), QString("a.pdf\u2029b.pdf\u2029c.cdw"));
    }
    // Under a Russian layout the A key gives the letter "ф": the key, not
    // the letter, counts.
    form.Memo1->setPlainText("a.pdf\nb.pdf");
    // The key code here is that of the Cyrillic letter, so a comparison with Qt::Key_A does not
    // match. The native codes passed after the modifiers are what is left to tell which key was
    // pressed.
    QKeyEvent russian(QEvent::KeyPress, 0x0424 /* Ф */, Qt::ControlModifier, 38, 0x6c6, 0,
                      QString::fromUtf8("\x06"));
    QApplication::sendEvent(form.Memo1, &russian);
    EXPECT_EQ(form.Memo1->textCursor().selectedText(), QString("a.pdf\u2029b.pdf"));
    // Plain A is typed into the list.
    form.Memo1->setPlainText("");
    PressKey(form.Memo1, Qt::Key_A);
    EXPECT_TRUE(form.Memo1->textCursor().selectedText().isEmpty());
}

TEST_F(WindowOptionsTest, F11AndTheClearButtonEmptyTheList) {
    form.Memo1->setPlainText("a.pdf\nb.pdf");
    EXPECT_EQ(form.Label2->text(), "2");
    PressKey(form.Memo1, Qt::Key_F11);
    EXPECT_EQ(form.Memo1->toPlainText(), "");
    EXPECT_EQ(form.Label2->text(), "0");
    form.Memo1->setPlainText("a.pdf");
    form.ToolButton9->click();
    EXPECT_EQ(form.Memo1->toPlainText(), "");
    // Clearing a list that is already empty must be harmless and keep the count at 0.
    form.ToolButton9->click();
    EXPECT_EQ(form.Label2->text(), "0");
}

TEST_F(WindowOptionsTest, HelpBoxListsTheSwitches) {
    // The help box is modal, so PressKey does not return until the box is closed. The press
    // therefore has to run inside AnswerMessageBox.
    const BoxSeen seen = AnswerMessageBox([this] { PressKey(form.Memo1, Qt::Key_F1); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, kHelpCaption);
    QString help;
    // Each switch line ends in a line break and the version starts with another, which leaves one
    // blank line between the list and the version.
    for (const std::string& line : SwitchHelpLines())
        help += QString::fromStdString(line) + "\n";
    EXPECT_EQ(seen.text, help + "\nVellumo " + QString(kVellumoVersion));
}

TEST_F(WindowOptionsTest, FormatsItemShowsTheListsSheetsAndBookmarksItemToggles) {
    Touch("b.cdw");
    Touch("x.pdf");
    form.Memo1->setPlainText(At("b.cdw") + "\n" + At("x.pdf"));
    auto* formats = form.PopupMenu1->findChild<QAction*>("MIFormats");
    ASSERT_NE(formats, nullptr);
    EXPECT_EQ(formats->text(), "Форматы листов");
    // Touch writes just the letter x into both files. x.pdf therefore has the right extension but
    // is no PDF, b.cdw is a drawing still to be converted, and neither adds a sheet: the total
    // stays at 0.
    const BoxSeen seen = AnswerMessageBox([formats] { formats->trigger(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Форматы листов");
    EXPECT_EQ(seen.text.trimmed(), "Всего: 0 листов, 0.00 A4\n" + At("b.cdw") +
                                       ": needs conversion\n--- " + At("x.pdf") +
                                       ": not a PDF file");
    // Showing the formats only reads the list; both entries must still be there in their order.
    EXPECT_EQ(ListLines(), QStringList({At("b.cdw"), At("x.pdf")}));

    auto* bookmarks = form.PopupMenu1->findChild<QAction*>("MIBookmarks");
    ASSERT_NE(bookmarks, nullptr);
    EXPECT_TRUE(bookmarks->isChecked());
    bookmarks->trigger();
    EXPECT_FALSE(bookmarks->isChecked());
    EXPECT_FALSE(form.Core().Options().MIBookmarks);
}

TEST_F(WindowOptionsTest, StayOnTopTogglesAndDropsStillWork) {
    form.show();
    // Stay on top is on by default, so the first F3 turns it off and the second turns it on again.
    // Changing window flags in Qt can hide the window and recreate it, so each change is followed
    // by a check that it is visible and by a drop.
    PressKey(form.Memo1, Qt::Key_F3);
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(form.ToolButton5->isChecked());
    EXPECT_TRUE(form.isVisible());
    Touch("a.pdf");
    DropFiles(form.Memo1->viewport(), {At("a.pdf")});
    PressKey(form.Memo1, Qt::Key_F3);
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.isVisible());
    Touch("b.pdf");
    DropFiles(form.Memo1->viewport(), {At("b.pdf")});
    // One file was dropped after each change of the flag. Both must be listed, so the list went on
    // taking drops in either state.
    EXPECT_EQ(ListLines(), QStringList({At("a.pdf"), At("b.pdf")}));
}
} // namespace
