// The Win32 window's option set by messages: the window and its defaults,
// keys with and without modifiers each changing their own option only, the
// tool bar and every menu command and radio item, Ctrl+A, F11, the help box
// and the pop-up menu on the tool bar and the progress bar and from the
// keyboard.
#include <functional>

#include "OptionTable.h"
#include "VellumoVersion.h"
#include "Win32TestSupport.h"

namespace {
using Strings = std::vector<std::string>;

// Ties one option to the menu item, tool bar button and key that change it. The pointer to member
// lets a loop read or flip whichever option a row names.
struct CheckOption {
    const char* item;
    const char* button;
    bool BatchOptions::*option;
    WPARAM key;
};
// Rows run in key order, F2 to F9, while the button numbers follow no such order. MISubFolders and
// MISaveConvParams have neither a key nor a button here, so the button and menu test handles them
// apart.
const CheckOption kChecks[] = {
    {"MIAutoExit", "ToolButton1", &BatchOptions::MIAutoExit, VK_F2},
    {"MITopmost", "ToolButton5", &BatchOptions::MITopmost, VK_F3},
    {"MIInvisible", "ToolButton7", &BatchOptions::MIInvisible, VK_F4},
    {"MIOverwrite", "ToolButton6", &BatchOptions::MIOverwrite, VK_F5},
    {"MIExeSave", "ToolButton2", &BatchOptions::MIExeSave, VK_F6},
    {"MISplitPDF", "ToolButton4", &BatchOptions::MISplitPDF, VK_F7},
    {"MIMergePDF", "ToolButton3", &BatchOptions::MIMergePDF, VK_F8},
    {"MIDistrByFormat", "ToolButton8", &BatchOptions::MIDistrByFormat, VK_F9},
};

// What the option table says the window shows: the pop-up menu's items, each
// submenu's, and the tool bar's buttons ("[x] " before a check button's
// hint), separators as "-".
struct TableTexts {
    Strings menu, bar;
    std::vector<Strings> submenus;
};
TableTexts TextsOfTheTable() {
    TableTexts texts;
    for (const OptionRow& row : OptionRows()) {
        if (row.kind == RowKind::rkSubmenu) texts.submenus.emplace_back();
        Strings& menu = row.level == 0 ? texts.menu : texts.submenus.back();
        if (row.kind == RowKind::rkSeparator) {
            menu.push_back("-");
            if (OnToolBar(row)) texts.bar.push_back("-");
        } else if (row.kind == RowKind::rkRadio) {
            menu.insert(menu.end(), row.radio.captions.begin(), row.radio.captions.end());
            menu.push_back("-");
        } else if (row.caption) {
            menu.push_back(ItemText(row));
        }
        if (row.button)
            texts.bar.push_back((row.kind == RowKind::rkCheck ? "[x] " : "") + HintText(row));
    }
    return texts;
}

class Win32OptionsTest : public FormTest {
protected:
    // Menu check marks, pressed buttons and the core's options agree.
    void ExpectInStep() {
        // Takes the core's option as the truth and compares both views with it. The button state
        // is looked up by the menu item's id; the button's name serves just the failure message.
        for (const CheckOption& c : kChecks) {
            const bool on = form.Core().Options().*c.option;
            EXPECT_EQ(MenuChecked(form.PopupMenu1, IdOf(c.item)), on) << c.item;
            EXPECT_EQ(ButtonChecked(form, IdOf(c.item)), on) << c.button;
        }
    }
    // Reads the style from the window itself, not from the option, so a test can tell that the
    // option took effect.
    bool Topmost() const { return (GetWindowLongW(form.Handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
};

TEST_F(Win32OptionsTest, WindowMenuAndToolBarAsDescribed) {
    EXPECT_EQ(WindowTextOf(form.Handle), "Vellumo v.1.12");
    const LONG style = GetWindowLongW(form.Handle, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(Topmost());
    RECT frame;
    GetWindowRect(form.Handle, &frame);
    const UINT dpi = GetDpiForWindow(form.Handle);
    EXPECT_EQ(frame.right - frame.left, MulDiv(331, int(dpi), 96));
    EXPECT_EQ(frame.bottom - frame.top, MulDiv(276, int(dpi), 96));
    const LONG list = GetWindowLongW(form.Memo1, GWL_STYLE);
    EXPECT_TRUE((list & ES_MULTILINE) && (list & WS_HSCROLL) && (list & WS_VSCROLL));
    EXPECT_FALSE(list & ES_READONLY);
    EXPECT_EQ(WindowTextOf(form.Label3), "Кол-во файлов: ");
    EXPECT_EQ(WindowTextOf(form.Label2), "0");
    EXPECT_EQ(WindowTextOf(form.Label1), "Перетащите файлы сюда");
    EXPECT_EQ(WindowTextOf(form.AdvSmoothProgressBar1), "0%");
    EXPECT_EQ(form.Core().Options(), BatchOptions());

    const TableTexts table = TextsOfTheTable();
    EXPECT_EQ(MenuTexts(form.PopupMenu1), table.menu);
    EXPECT_EQ(GetSubMenu(form.PopupMenu1, 6), form.MIConvParams);
    std::vector<Strings> submenus;
    for (int i = 0; i < GetMenuItemCount(form.PopupMenu1); ++i)
        if (HMENU submenu = GetSubMenu(form.PopupMenu1, i)) submenus.push_back(MenuTexts(submenu));
    EXPECT_EQ(submenus, table.submenus);
    EXPECT_TRUE(MenuChecked(form.PopupMenu1, IdOf("MITopmost")));

    // The tool bar, left to right: hints, check buttons, separators.
    Strings bar;
    const int count = int(SendMessageW(form.ToolBar1, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        TBBUTTON button = {};
        SendMessageW(form.ToolBar1, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&button));
        if (button.fsStyle & BTNS_SEP) {
            bar.push_back("-");
            continue;
        }
        bar.push_back(((button.fsStyle & BTNS_CHECK) ? "[x] " : "") +
                      HintOf(form, button.idCommand));
    }
    EXPECT_EQ(bar, table.bar);
    ExpectInStep();
}

TEST_F(Win32OptionsTest, EachKeyTogglesOnlyItsOptionWhateverModifiersAreHeld) {
    struct Held {
        bool ctrl, shift, alt;
    };
    // (Alt+F4 is left out: it closes the window, as everywhere on Windows.)
    for (const Held held : {Held{false, false, false}, Held{false, true, false},
                            Held{true, true, false}, Held{true, false, false}}) {
        for (const CheckOption& c : kChecks) {
            SCOPED_TRACE(std::string(c.item) + (held.ctrl ? " ctrl" : "") +
                         (held.shift ? " shift" : "") + (held.alt ? " alt" : ""));
            const BatchOptions before = form.Core().Options();
            // The whole option set is copied and one member flipped, so the comparison also fails
            // when a key changes some other option.
            BatchOptions expected = before;
            expected.*c.option = !(before.*c.option);
            PressKey(form, form.Memo1, c.key, held.ctrl, held.shift, held.alt);
            EXPECT_EQ(form.Core().Options(), expected);
            ExpectInStep();
            // A second press must undo the first, which also hands the next row and the next
            // modifier set an unchanged state.
            PressKey(form, form.Memo1, c.key, held.ctrl, held.shift, held.alt);
            EXPECT_EQ(form.Core().Options(), before);
        }
    }
    // With Alt held the keys come as system keys, and act the same.
    const BatchOptions before = form.Core().Options();
    // Ctrl+Alt+F7 flips the option and Alt+F7 flips it back, so both combinations must work for
    // the options to match the earlier copy.
    PressKey(form, form.Memo1, VK_F7, true, false, true);
    EXPECT_NE(form.Core().Options().MISplitPDF, before.MISplitPDF);
    PressKey(form, form.Memo1, VK_F7, false, false, true);
    EXPECT_EQ(form.Core().Options(), before);
    ExpectInStep();
    // F3 takes the window out of the stay-on-top state and back.
    PressKey(form, form.Memo1, VK_F3);
    EXPECT_FALSE(Topmost());
    // Sent to the window instead of the list this time: the key has to work whichever of the two
    // receives it.
    PressKey(form, form.Handle, VK_F3);
    EXPECT_TRUE(Topmost());
}

TEST_F(Win32OptionsTest, EachButtonAndMenuCommandTogglesOnlyItsOwnOption) {
    for (const CheckOption& c : kChecks) {
        SCOPED_TRACE(c.button);
        const BatchOptions before = form.Core().Options();
        BatchOptions expected = before;
        expected.*c.option = !(before.*c.option);
        // The button flips the option and the menu command then flips it back, so the two must act
        // on the same state and not keep one each.
        ClickButton(form, IdOf(c.button));
        EXPECT_EQ(form.Core().Options(), expected);
        ExpectInStep();
        // Zero in the high word and in lParam is the form in which Windows reports a menu choice.
        SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf(c.item)), 0);
        EXPECT_EQ(form.Core().Options(), before);
        ExpectInStep();
    }
    // These two are sent their command once and stay on afterwards; the expected set grows with
    // them, as it is taken afresh from the core each time.
    for (const auto& [item, option] :
         {std::pair{"MISubFolders", &BatchOptions::MISubFolders},
          std::pair{"MISaveConvParams", &BatchOptions::MISaveConvParams}}) {
        BatchOptions expected = form.Core().Options();
        expected.*option = true;
        SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf(item)), 0);
        EXPECT_EQ(form.Core().Options(), expected) << item;
        EXPECT_TRUE(MenuChecked(form.PopupMenu1, IdOf(item))) << item;
    }
}

// A radio group of the menu: its name, its number of items and how choosing
// an item sets the options.
struct RadioGroup {
    const char* name;
    int items;
    void (*set)(BatchOptions&, int);
};

// Choosing each item of the group in submenu, last first, sets the group's
// option alone and moves the mark there.
void ExpectEachItemSetsItsGroup(TForm1& form, HMENU submenu, const RadioGroup& group) {
    EXPECT_TRUE(MenuChecked(submenu, IdOf(group.name, 0))) << group.name;
    for (int i = group.items - 1; i >= 0; --i) {
        SCOPED_TRACE(std::string(group.name) + std::to_string(i));
        BatchOptions expected = form.Core().Options();
        group.set(expected, i);
        SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf(group.name, i)), 0);
        EXPECT_EQ(form.Core().Options(), expected);
        for (int j = 0; j < group.items; ++j)
            EXPECT_EQ(MenuChecked(submenu, IdOf(group.name, j)), j == i);
    }
}

TEST_F(Win32OptionsTest, EveryRadioItemSetsItsOwnGroup) {
    const RadioGroup groups[] = {
        {"MIColor", 5, [](BatchOptions& o, int i) { o.color = ColorItem(i); }},
        {"MIClip", 3, [](BatchOptions& o, int i) { o.clip = ClipItem(i); }},
        {"MIGreyScale", 3, [](BatchOptions& o, int i) { o.greyScale = GreyScaleItem(i); }},
        {"MIThinLines", 3, [](BatchOptions& o, int i) { o.thinLines = ThinLinesItem(i); }},
        {"MIRes", 5, [](BatchOptions& o, int i) { o.resolution = ResItem(i); }},
    };
    // Each group's items stand together in the submenu, in this order.
    int position = 0;
    for (const RadioGroup& group : groups) {
        for (int i = 0; i < group.items; ++i)
            EXPECT_EQ(GetMenuItemID(form.MIConvParams, position + i), UINT(IdOf(group.name, i)))
                << group.name << i;
        position += group.items + 1;
    }
    for (const RadioGroup& group : groups)
        ExpectEachItemSetsItsGroup(form, form.MIConvParams, group);
}

// The groups of the joined files stand in submenus of their own, after
// "Параметры конвертации": their marks are set in those submenus.
TEST_F(Win32OptionsTest, JoinedFileGroupsAreMarkedInTheirOwnSubmenus) {
    const RadioGroup groups[] = {
        {"MIOrient", 3, [](BatchOptions& o, int i) { o.orientation = OrientItem(i); }},
        {"MIReview", 3, [](BatchOptions& o, int i) { o.review = ReviewItem(i); }},
    };
    std::vector<HMENU> submenus;
    for (int i = 0; i < GetMenuItemCount(form.PopupMenu1); ++i)
        if (HMENU submenu = GetSubMenu(form.PopupMenu1, i)) submenus.push_back(submenu);
    ASSERT_EQ(submenus.size(), 3u);
    for (size_t g = 0; g < std::size(groups); ++g)
        ExpectEachItemSetsItsGroup(form, submenus[g + 1], groups[g]);
}

TEST_F(Win32OptionsTest, CtrlASelectsTheWholeListWhateverTheLayout) {
    for (bool shift : {false, true}) {
        form.SetListText("a.pdf\nb.pdf\nc.cdw");
        // Puts the caret at the start with nothing selected, so a selection left from the round
        // before can't pass for the key's work.
        SendMessageW(form.Memo1, EM_SETSEL, 0, 0);
        PressKey(form, form.Memo1, 'A', true, shift);
        // Start 1 and end 0 is no possible answer, so the checks fail if the message fills in
        // nothing.
        DWORD start = 1, end = 0;
        SendMessageW(form.Memo1, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        // Compared with the control's own length, which counts the line break characters too.
        EXPECT_EQ(end, DWORD(GetWindowTextLengthW(form.Memo1)));
    }
    // A without Ctrl is typed, not a selection.
    form.SetListText("");
    PressKey(form, form.Memo1, 'A');
    DWORD start = 1, end = 0;
    SendMessageW(form.Memo1, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, end);
}

TEST_F(Win32OptionsTest, F11AndTheClearButtonEmptyTheList) {
    // Typed (or pasted) text counts as dropped text does.
    SendMessageW(form.Memo1, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"a.pdf\r\nb.pdf"));
    EXPECT_EQ(WindowTextOf(form.Label2), "2");
    // Shift is held here, so clearing by key is tried with a modifier as well.
    PressKey(form, form.Memo1, VK_F11, false, true);
    EXPECT_EQ(form.ListText(), "");
    EXPECT_EQ(WindowTextOf(form.Label2), "0");
    form.SetListText("a.pdf");
    ClickButton(form, IdOf("ToolButton9"));
    EXPECT_EQ(form.ListText(), "");
}

TEST_F(Win32OptionsTest, HelpBoxListsTheSwitches) {
    const Seen seen = AnswerModal(L"#32770", [this] { PressKey(form, form.Memo1, VK_F1); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, kHelpCaption);
    std::string text = seen.text;
    std::erase(text, '\n');
    std::string help;
    for (const std::string& line : SwitchHelpLines())
        help += line + "\r";
    EXPECT_EQ(text, help + "\rVellumo " + kVellumoVersion + "\r");
}

TEST_F(Win32OptionsTest, FormatsItemShowsTheListsSheetsInABox) {
    Touch("b.cdw");
    Touch("x.pdf");
    form.SetListText(At("b.cdw") + "\r\n" + At("x.pdf"));
    const Seen seen = AnswerModal(
        L"#32770", [this] { SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIFormats")), 0); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Форматы листов");
    std::string text = seen.text;
    std::erase(text, '\n');
    // The drawing has no sheets to count before conversion and the touched x.pdf can't be read as
    // a PDF, so the total is 0 while both files still get a line.
    EXPECT_EQ(text, "Всего: 0 листов, 0.00 A4\r" + At("b.cdw") + ": needs conversion\r--- " +
                        At("x.pdf") + ": not a PDF file\r");
    // The "--- " mark belongs to the box's text; asking for the formats must leave the list's own
    // lines as they were.
    EXPECT_EQ(ListLines(), (Strings{At("b.cdw"), At("x.pdf")}));
}

TEST_F(Win32OptionsTest, PopupMenuOpensOnTheToolBarAndTheProgressBar) {
    // Asked for on the control itself, which hands it on to the window: the
    // window's own menu opens, not the system menu of its frame.
    const auto openOn = [this](HWND control) {
        RECT area;
        GetWindowRect(control, &area);
        // "#32768" is the window class of Windows menus.
        return AnswerModal(L"#32768", [&] {
            // Built as Windows sends it: the control in wParam and a point in screen coordinates,
            // here 5 pixels inside the control's corner.
            SendMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
                         MAKELPARAM(area.left + 5, area.top + 5));
            // Handles whatever the request left in the queue while the menu is still being watched
            // for.
            form.ProcessMessages();
        });
    };
    for (HWND owner : {form.ToolBar1, form.AdvSmoothProgressBar1}) {
        const Seen seen = openOn(owner);
        EXPECT_TRUE(seen.shown) << WindowTextOf(owner);
        // Comparing handles tells the window's own menu from the system menu, which would count as
        // shown too.
        EXPECT_EQ(seen.menu, form.PopupMenu1) << WindowTextOf(owner);
    }
    // Not on the status line.
    EXPECT_FALSE(openOn(form.Label1).shown);
}

TEST_F(Win32OptionsTest, PopupMenuOpensFromTheKeyboardAndFunctionKeysKeepTheirWork) {
    // Key messages as the keyboard sends them, taken through the window's dispatch.
    struct Key {
        UINT message;
        WPARAM key;
    };
    const auto send = [this](std::initializer_list<Key> keys, bool shift = false) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
        for (const Key& k : keys) {
            const bool up = k.message == WM_KEYUP || k.message == WM_SYSKEYUP;
            // F10 comes as a system key without Alt held; the others with it.
            const bool alt =
                (k.message == WM_SYSKEYDOWN || k.message == WM_SYSKEYUP) && k.key != VK_F10;
            PostMessageW(form.Memo1, k.message, k.key,
                         1 | (alt ? 1 << 29 : 0) | (up ? (1 << 30) | (LPARAM(1) << 31) : 0));
        }
        form.ProcessMessages();
        state[VK_SHIFT] = 0;
        SetKeyboardState(state);
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        bool opens;
    };
    const Case cases[] = {
        {"the context-menu key",
         [&] {
             send({{WM_KEYDOWN, VK_APPS}, {WM_KEYUP, VK_APPS}});
         },
         true},
        {"a context menu asked of the window from the keyboard",
         [this] { SendMessageW(form.Handle, WM_CONTEXTMENU, WPARAM(form.Handle), -1); }, true},
        {"Alt alone",
         [&] {
             send({{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYUP, VK_MENU}});
         },
         true},
        {"Alt with F7 between",
         [&] {
             send({{WM_SYSKEYDOWN, VK_MENU},
                   {WM_SYSKEYDOWN, VK_F7},
                   {WM_SYSKEYUP, VK_F7},
                   {WM_SYSKEYUP, VK_MENU}});
         },
         false},
        {"Shift+F10",
         [&] {
             send({{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}}, true);
         },
         false},
        {"F10",
         [&] {
             send({{WM_SYSKEYDOWN, VK_F10}, {WM_SYSKEYUP, VK_F10}});
         },
         false},
    };
    RECT bar;
    GetWindowRect(form.ToolBar1, &bar);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line for a run to report on.
        Touch("x.pdf");
        form.SetListText(At("x.pdf"));
        const BatchOptions options = form.Core().Options();
        Strings shown;
        form.OnStatus = [&shown](const std::string& text) { shown.push_back(text); };
        // Any menu that opens is seen: the window's, or a control's own.
        const Seen seen = AnswerModal(L"#32768", c.act);
        EXPECT_EQ(seen.shown, c.opens);
        if (c.opens) {
            EXPECT_EQ(seen.menu, form.PopupMenu1);
            // At the tool bar's corner.
            EXPECT_EQ(seen.frame.left, bar.left);
            EXPECT_EQ(seen.frame.top, bar.bottom);
            EXPECT_EQ(form.Core().Options(), options);
        }
        const std::string name = c.name;
        // F7 still toggled its option; F10 started a run, which shows a status.
        EXPECT_EQ(form.Core().Options().MISplitPDF != options.MISplitPDF,
                  name == "Alt with F7 between");
        EXPECT_EQ(!shown.empty(), name.find("F10") != std::string::npos);
    }
    // Alt+F4 still closes the window.
    TForm1 other(automation, dir.Path(), {});
    ASSERT_TRUE(other.Show(SW_SHOWNOACTIVATE));
    other.ProcessMessages();
    const Seen seen = AnswerModal(L"#32768", [&other] {
        PressKey(other, other.Memo1, VK_F4, false, false, true);
        for (int turn = 0; turn < 20 && other.Handle; ++turn)
            other.ProcessMessages();
    });
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(other.Handle, nullptr);
    TakeQuit();
}

TEST_F(Win32OptionsTest, DpiChangeRescalesTheToolBarPicturesAndTakesTheSuggestedFrame) {
    // The larger dpi comes first, so the pictures have to shrink as well as grow: 32 pixels at 192
    // dpi, then 24 at 144.
    for (const UINT dpi : {192u, 144u}) {
        SCOPED_TRACE(dpi);
        const int size = MulDiv(16, int(dpi), 96);
        // At 192 dpi the frame is 662 by 552, at 144 dpi 497 by 414, both with the corner at 30,
        // 40.
        const RECT suggested = {30, 40, 30 + MulDiv(331, int(dpi), 96),
                                40 + MulDiv(276, int(dpi), 96)};
        SendMessageW(form.Handle, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        // Asked for again in each round, as the tool bar may hold another image list after the
        // change.
        auto* images =
            reinterpret_cast<HIMAGELIST>(SendMessageW(form.ToolBar1, TB_GETIMAGELIST, 0, 0));
        int width = 0, height = 0;
        ASSERT_TRUE(ImageList_GetIconSize(images, &width, &height));
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        // One picture for each of the ten buttons; separators have none.
        EXPECT_EQ(ImageList_GetImageCount(images), 10);
        RECT button;
        SendMessageW(form.ToolBar1, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button));
        // A lower bound, because a button is usually taller than its picture by some padding.
        EXPECT_GE(button.bottom - button.top, size);
        RECT frame;
        GetWindowRect(form.Handle, &frame);
        EXPECT_TRUE(EqualRect(&frame, &suggested));
        // The list starts below the grown tool bar.
        RECT bar, list;
        GetWindowRect(form.ToolBar1, &bar);
        GetWindowRect(form.Memo1, &list);
        // Both rectangles are in screen coordinates, so the edges compare directly, with no gap
        // and no overlap allowed.
        EXPECT_EQ(list.top, bar.bottom);
    }
}

TEST_F(Win32OptionsTest, DroppedFilesAndFoldersAreListedOnce) {
    Touch("Чертежи Ø×/Лист 1.CDW");
    Touch("Чертежи Ø×/b.pdf");
    Touch("Чертежи Ø×/notes.docx");
    Touch("Чертежи Ø×/sub/c.spw");
    Touch("x.pdf");
    // One drop mixes a file, a folder and a file of an unsuitable type. The .docx is left out both
    // by itself and inside the folder, and sub/c.spw stays out while sub-folders are off.
    DropFiles(form, {At("x.pdf"), At("Чертежи Ø×"), At("Чертежи Ø×/notes.docx")});
    Strings lines = ListLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], At("x.pdf"));
    // The dropped file must come first, but the order in which a folder yields its files isn't
    // fixed, so just the lines after it are sorted. The Latin b sorts before the Cyrillic name.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], At("Чертежи Ø×/b.pdf"));
    EXPECT_EQ(lines[2], At("Чертежи Ø×/Лист 1.CDW"));
    EXPECT_EQ(WindowTextOf(form.Label2), "3");

    // Again with sub-folders on and another letter case: only the new file comes.
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MISubFolders")), 0);
    PressKey(form, form.Memo1, VK_F3); // the window's place changes; drops still come
    // X.PDF names the file already listed as x.pdf, and the folder's two earlier files are met
    // again; c.spw alone is new and goes to the end.
    DropFiles(form, {At("X.PDF"), At("Чертежи Ø×")});
    lines = ListLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], At("Чертежи Ø×/sub/c.spw"));
}
} // namespace

namespace {
// The window as the screen shows it, written beside the build as a picture
// for the documentation; a blank picture fails.
TEST_F(Win32OptionsTest, WindowRendersToAPicture) {
    form.SetListText(
        "D:\\Проект\\Лист 1.cdw\nD:\\Проект\\Лист 2.cdw\nD:\\Проект\\Спецификация.spw");
    form.Logic().ListChanged();
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIMergePDF")), 0);
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIDistrByFormat")), 0);
    form.ShowProgress(2, 3, WindowLogic::PercentText(2, 3));
    form.SetStatusText("Конвертация...");
    SetWindowPos(form.Handle, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE);
    size_t colours = 0;
    const std::string picture = ScreenPicture(form.Handle, colours);
    EXPECT_GT(colours, 20u) << "the window looks blank";
    WriteFileBytes(std::filesystem::path(VELLUMO_BINARY_DIR) / "vellumo-window-win32.bmp", picture);
}
} // namespace
