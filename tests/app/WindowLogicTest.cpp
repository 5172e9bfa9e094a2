// The window logic both windows are built from, over a recording view: keys,
// menu items and buttons each changing their own option, the help box, the
// command line taken once, the progress text, the wait cursor, deferred
// closing and the exit code of a run that closes the window.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "OptionTable.h"
#include "RunLog.h"
#include "VellumoVersion.h"
#include "WindowLogic.h"

namespace {
using Option = bool BatchOptions::*;
using Strings = std::vector<std::string>;

// Keeps what the logic shows, and calls onPump on every message pump.
class FakeView final : public WindowView {
public:
    // One path per line, split by "\n". Tests assign it directly, which the logic is not told of:
    // it sees the new text when it next calls ListText, and the count follows after ListChanged.
    std::string list;
    Strings statuses;
    std::string count;
    std::string progressText;
    // Minus one stands for "not shown yet", since 0 is a real position.
    int progressPosition = -1, progressMaximum = -1;
    int taskbarPosition = -1, taskbarMaximum = -1;
    bool waitCursor = false;
    bool closed = false;
    // Counted beside the flag, because a second Close would leave the flag as it is.
    int closes = 0;
    size_t boxesAtClose = 0; // how many boxes had been shown when it closed
    int selections = 0;
    BatchOptions shown;
    // Empty until SetTopmost is called. Tests reset it to see whether a later key calls it again,
    // which a plain bool could not tell.
    std::optional<bool> topmost;
    struct Box {
        std::string caption, text;
        bool error;
    };
    std::vector<Box> boxes;
    std::function<void()> onPump;

    std::string ListText() const override { return list; }
    void SetListText(const std::string& text) override { list = text; }
    void SelectWholeList() override { ++selections; }
    void SetStatusText(const std::string& text) override { statuses.push_back(text); }
    void SetCountText(const std::string& text) override { count = text; }
    void ShowProgress(int position, int maximum, const std::string& text) override {
        progressPosition = position;
        progressMaximum = maximum;
        progressText = text;
    }
    void ShowTaskbarProgress(int position, int maximum) override {
        taskbarPosition = position;
        taskbarMaximum = maximum;
    }
    void SetWaitCursor(bool wait) override { waitCursor = wait; }
    void ProcessMessages() override {
        // Most tests set no callback, and calling an empty std::function throws.
        if (onPump) onPump();
    }
    // Closing is only recorded, so a test can go on reading the view afterwards. The number of
    // boxes is copied here because later it could no longer show whether a box came before or
    // after the close.
    void Close() override {
        closed = true;
        ++closes;
        boxesAtClose = boxes.size();
    }
    // Password questions are answered at once by skipping the file, so no run waits for a person;
    // the string passed by reference stays untouched.
    PasswordAnswer AskPassword(const std::string&, int, std::string&) override {
        return PasswordAnswer::paSkipFile;
    }
    void ShowOptions(const BatchOptions& options) override { shown = options; }
    void SetTopmost(bool onTop) override { topmost = onTop; }
    void ShowMessage(const std::string& caption, const std::string& text, bool error) override {
        boxes.push_back({caption, text, error});
    }
    void ShowRunLog(const std::string& text, bool canOpen) override {
        log = text;
        logCanOpen = canOpen;
    }
    void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
    std::vector<std::string> ChooseFiles(const std::string&) override { return chosenFiles; }
    // The offered folder is kept before the answer is given, so a test can check what the dialog
    // would have started from. An empty chosenFolder plays a dialog closed without a choice.
    std::string ChooseFolder(const std::string&, const std::string& current) override {
        folderOffered = current;
        return chosenFolder;
    }

    std::string log;
    bool logCanOpen = false;
    Strings opened;
    // What the dialogs answer, and the folder the folder dialog was given.
    std::vector<std::string> chosenFiles;
    std::string chosenFolder, folderOffered;
};

// Gives each test a fresh view and logic over its own folder, with the start state already shown.
// Tests that need other automation, or a second command line, build a further WindowLogic
// themselves and call ShowAll on it only if they check the first status.
class WindowLogicTest : public FolderTest {
protected:
    WindowLogicTest() { logic.ShowAll(); }

    FakeView view;
    NoAutomation automation;
    // Must stay below view and automation: members are initialised in the order they are declared,
    // and this one is built from both.
    WindowLogic logic{view, automation, dir.Path() / "prog"};
};

// Each function key and the option it alone toggles.
const std::pair<int, Option> kKeyOptions[] = {
    {2, &BatchOptions::MIAutoExit},  {3, &BatchOptions::MITopmost},
    {4, &BatchOptions::MIInvisible}, {5, &BatchOptions::MIOverwrite},
    {6, &BatchOptions::MIExeSave},   {7, &BatchOptions::MISplitPDF},
    {8, &BatchOptions::MIMergePDF},  {9, &BatchOptions::MIDistrByFormat},
};

TEST_F(WindowLogicTest, StartsWithTheDefaultsShown) {
    EXPECT_EQ(view.shown, BatchOptions());
    // Comparing the optional with true also fails when SetTopmost was never called.
    EXPECT_EQ(view.topmost, true);
    EXPECT_EQ(view.count, "0");
    // The whole vector is compared, so exactly one status may have been set by ShowAll.
    EXPECT_EQ(view.statuses, Strings{"Перетащите файлы сюда"});
    EXPECT_EQ(view.progressText, "0%");
}

TEST_F(WindowLogicTest, EachKeyTogglesOnlyItsOwnOptionWhateverCtrlSays) {
    for (bool ctrl : {false, true}) {
        for (const auto& [key, option] : kKeyOptions) {
            SCOPED_TRACE("F" + std::to_string(key) + (ctrl ? " with Ctrl" : ""));
            // A copy, so it keeps the state before the key while the logic's own options change.
            const BatchOptions before = logic.Core().Options();
            BatchOptions expected = before;
            // The pointer to member flips one field; comparing whole structs afterwards then shows
            // that the key left every other option alone.
            expected.*option = !(before.*option);
            // Function keys count from 1, so F7 is kKeyF1 + 6. Other tests write that offset
            // directly: + 8 is F9, + 9 is F10, + 10 is F11.
            EXPECT_TRUE(logic.KeyDown(kKeyF1 + key - 1, ctrl));
            EXPECT_EQ(logic.Core().Options(), expected);
            EXPECT_EQ(view.shown, expected);
            // The second press undoes the first, so each key starts from the same options as the
            // one before it.
            EXPECT_TRUE(logic.KeyDown(kKeyF1 + key - 1, ctrl));
            EXPECT_EQ(logic.Core().Options(), before);
        }
    }
    // Only F3 moves the window in and out of the stay-on-top state.
    view.topmost.reset();
    logic.KeyDown(kKeyF1 + 2, false);
    EXPECT_EQ(view.topmost, false);
    view.topmost.reset();
    logic.KeyDown(kKeyF1 + 6, false);
    EXPECT_FALSE(view.topmost.has_value());
}

TEST_F(WindowLogicTest, FormatsItemShowsTheListsSheetsAndChangesNothing) {
    // In points, 595.28 x 841.89 is 210 x 297 mm, an A4 sheet, and the second page is the same
    // sheet turned. 1190.55 x 841.89 is A3, with the area of two A4 sheets. So the box must count
    // 2 sheets of A4 and 1 of A3, in all 3 sheets worth 2 + 2 = 4.00 A4.
    Pdf("a.pdf", {{595.28, 841.89}, {841.89, 595.28}, {1190.55, 841.89}});
    Touch("b.cdw");
    // c.pdf is never created, so it must be reported as not found, while b.cdw exists and is
    // reported as needing conversion.
    view.list = At("a.pdf") + "\n" + At("b.cdw") + "\n" + At("c.pdf");
    const Strings before = Files();
    logic.Choose(*RowNamed("MIFormats"));
    // ASSERT rather than EXPECT, because the next lines index the first box and must not run when
    // there is none.
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "Форматы листов");
    EXPECT_EQ(view.boxes[0].text, "A4: 2 листа, 2.00 A4\rA3: 1 лист, 2.00 A4\r"
                                  "Всего: 3 листа, 4.00 A4\r" +
                                      At("b.cdw") + ": needs conversion\r--- " + At("c.pdf") +
                                      ": file not found\r");
    EXPECT_FALSE(view.boxes[0].error);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(view.list, At("a.pdf") + "\n" + At("b.cdw") + "\n" + At("c.pdf"));
    EXPECT_FALSE(view.waitCursor);
}

TEST_F(WindowLogicTest, TheRunLogAndItsFolderAfterARunThatLeftLinesOut) {
    // Before any run the log says so and has no folder to open.
    logic.Choose(*RowNamed("MILog"));
    EXPECT_EQ(view.log, "Обработка ещё не запускалась\n");
    EXPECT_FALSE(view.logCanOpen);
    logic.OpenLogFolder();
    EXPECT_TRUE(view.opened.empty());

    Pdf("sheets/a.pdf", {{595.28, 841.89}, {841.89, 595.28}});
    // gone.pdf does not exist: it is the one line that the run leaves out.
    view.list = At("sheets/a.pdf") + "\n" + At("sheets/gone.pdf");
    logic.KeyDown(kKeyF1 + 6, false); // split
    logic.KeyDown(kKeyF1 + 8, false); // distribute by format
    logic.Start();
    // The summary stays first; the counts per format and a pointer to the log follow.
    EXPECT_EQ(view.statuses.back(), "Объединено файлов: 1; Листов: 2  (A4: 2 листа); "
                                    "пропущено: 1 строка, см. «Журнал»");
    logic.Choose(*RowNamed("MILog"));
    // The option names are those switched on: F7 and F9 were pressed above, the other three are on
    // by default. The expected text comes from RunLogText itself, so the check below looks for one
    // line spelled out in full.
    EXPECT_EQ(view.log,
              RunLogText(logic.Core().LastRun(),
                         "Поверх всех окон, Разбить PDF на листы, "
                         "Распределять по форматам, Закладки в общих файлах, Метки страниц"));
    EXPECT_NE(view.log.find(At("sheets/gone.pdf") + " — пропущен: файл не найден\n"),
              std::string::npos)
        << view.log;
    EXPECT_TRUE(view.logCanOpen);
    logic.OpenLogFolder();
    // A single entry also confirms that the call before the run opened nothing.
    EXPECT_EQ(view.opened, Strings{At("sheets")});
}

TEST_F(WindowLogicTest, FilesAndFoldersAddedThroughTheDialogsAndTheOutputFolder) {
    // The dialogs give paths as the system writes them.
    const auto at = [this](const char* name) {
        // make_preferred turns "/" into the system's own separator: a backslash on Windows, no
        // change elsewhere. The expected list lines must be built the same way to match.
        return TextOfPath((dir.Path() / PathOfText(name)).make_preferred());
    };
    Pdf("in/a.pdf", {{595.28, 841.89}});
    Touch("in/b.cdw");
    // This file really exists, so its absence from the list is due to its kind and not to a
    // missing file.
    Touch("in/notes.txt");
    Pdf("in/deeper/c.pdf", {{595.28, 841.89}});
    // Files: the accepted kinds, each once; cancelled: nothing.
    view.chosenFiles = {at("in/a.pdf"), at("in/notes.txt"), at("in/a.pdf")};
    logic.Choose(*RowNamed("MIAddFiles"));
    EXPECT_EQ(view.list, at("in/a.pdf"));
    view.chosenFiles.clear();
    logic.Choose(*RowNamed("MIAddFiles"));
    EXPECT_EQ(view.list, at("in/a.pdf"));
    // A folder: its files as a drop takes them, sub-folders with the option.
    view.chosenFolder = at("in");
    // The folder holds a.pdf, which is already listed and must not appear twice, so only b.cdw is
    // added. c.pdf stays out because sub-folders are not taken until the option is chosen below.
    logic.Choose(*RowNamed("MIAddFolder"));
    EXPECT_EQ(view.list, at("in/a.pdf") + "\n" + at("in/b.cdw"));
    logic.Choose(*RowNamed("MISubFolders"));
    logic.Choose(*RowNamed("MIAddFolder"));
    EXPECT_EQ(view.list, at("in/a.pdf") + "\n" + at("in/b.cdw") + "\n" + at("in/deeper/c.pdf"));

    // The output folder: chosen, offered again as the start, cleared by choosing none.
    view.chosenFolder = at("out");
    // The folder "out" does not exist; choosing it stores the path and sets the status.
    logic.Choose(*RowNamed("MIOutputDir"));
    EXPECT_EQ(logic.Core().Options().outputDir, at("out"));
    EXPECT_EQ(view.statuses.back(), "Папка для результатов: " + at("out"));
    view.chosenFolder.clear();
    logic.Choose(*RowNamed("MIOutputDir"));
    EXPECT_EQ(view.folderOffered, at("out"));
    EXPECT_EQ(logic.Core().Options().outputDir, "");
    EXPECT_EQ(view.statuses.back(), "Результаты записываются рядом с исходными файлами");
}

TEST_F(WindowLogicTest, AboutBoxNamesTheProgramItsVersionLicenceAndAddress) {
    logic.Choose(*RowNamed("MIAbout"));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, "О программе");
    EXPECT_EQ(view.boxes[0].text, std::string("Vellumo ") + kVellumoVersion +
                                      "\rПереводит чертежи КОМПАС в PDF, разбивает их на листы, "
                                      "объединяет и распределяет по форматам.\r"
                                      "Лицензия: MIT\r" +
                                      kVellumoHomePage + "\r");
}

TEST_F(WindowLogicTest, CommandKeysCtrlAAndOtherKeys) {
    EXPECT_TRUE(logic.KeyDown(kKeyF1, true));
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_EQ(view.boxes[0].caption, kHelpCaption);
    // Built from the switch table's own help lines, so a new switch does not break this test.
    std::string help;
    for (const std::string& line : SwitchHelpLines())
        help += line + "\r";
    EXPECT_EQ(view.boxes[0].text, help + "\rVellumo " + kVellumoVersion + "\r");
    EXPECT_FALSE(view.boxes[0].error);

    view.list = "a.pdf\nb.pdf";
    // Needed because the list was assigned past the logic; the count stays at "0" until this call.
    logic.ListChanged();
    EXPECT_EQ(view.count, "2");
    EXPECT_TRUE(logic.KeyDown(kKeyF1 + 10, false));
    EXPECT_EQ(view.list, "");
    EXPECT_EQ(view.count, "0");

    EXPECT_TRUE(logic.KeyDown(kKeyA, true));
    EXPECT_EQ(view.selections, 1);
    const BatchOptions before = logic.Core().Options();
    // False means that the logic did not take the key. Each key is tried without Ctrl and then
    // with it, except kKeyA, which is tried twice without, since Ctrl+A does select the list.
    for (int key : {kKeyA, kKeyF1 + 11, 0x42, 0x7B + 1}) {
        EXPECT_FALSE(logic.KeyDown(key, false)) << key;
        EXPECT_FALSE(logic.KeyDown(key, key != kKeyA)) << key;
    }
    EXPECT_EQ(view.selections, 1);
    EXPECT_EQ(logic.Core().Options(), before);
    EXPECT_EQ(view.boxes.size(), 1u);
}

TEST_F(WindowLogicTest, MenuItemsAndButtonsShareTheirRowAndRadioItemsTheirGroup) {
    // The first two entries lead to one option: the menu item flips it and the button flips it
    // back, which shows that both share a row.
    const std::pair<const char*, Option> checks[] = {
        {"MIAutoExit", &BatchOptions::MIAutoExit},
        {"ToolButton1", &BatchOptions::MIAutoExit},
        {"ToolButton5", &BatchOptions::MITopmost},
        {"ToolButton7", &BatchOptions::MIInvisible},
        {"MISubFolders", &BatchOptions::MISubFolders},
        {"ToolButton6", &BatchOptions::MIOverwrite},
        {"ToolButton2", &BatchOptions::MIExeSave},
        {"ToolButton4", &BatchOptions::MISplitPDF},
        {"ToolButton3", &BatchOptions::MIMergePDF},
        {"ToolButton8", &BatchOptions::MIDistrByFormat},
        {"MISaveConvParams", &BatchOptions::MISaveConvParams},
    };
    for (const auto& [name, option] : checks) {
        SCOPED_TRACE(name);
        const OptionRow* row = RowNamed(name);
        ASSERT_NE(row, nullptr);
        // Taken from the current options, as nothing is reset between entries and earlier changes
        // carry over.
        BatchOptions expected = logic.Core().Options();
        expected.*option = !(expected.*option);
        logic.Choose(*row);
        EXPECT_EQ(logic.Core().Options(), expected);
        EXPECT_EQ(view.shown, expected);
    }

    // The function sets the one field that the chosen item must change in the expected options.
    struct Radio {
        const char* group;
        int item;
        void (*expect)(BatchOptions&);
    };
    const Radio radios[] = {
        {"MIColor", 3, [](BatchOptions& o) { o.color = ColorItem::MIColor3; }},
        {"MIClip", 2, [](BatchOptions& o) { o.clip = ClipItem::MIClip2; }},
        {"MIGreyScale", 1, [](BatchOptions& o) { o.greyScale = GreyScaleItem::MIGreyScale1; }},
        {"MIThinLines", 2, [](BatchOptions& o) { o.thinLines = ThinLinesItem::MIThinLines2; }},
        {"MIRes", 4, [](BatchOptions& o) { o.resolution = ResItem::MIRes4; }},
        {"MIRes", 0, [](BatchOptions& o) { o.resolution = ResItem::MIRes0; }},
    };
    for (const Radio& radio : radios) {
        SCOPED_TRACE(radio.group);
        // Starting from the current options shows that the groups are independent: when MIClip 2
        // is chosen, the colour must still be MIColor3 from the step before. MIRes comes twice, to
        // show that a group can go back to item 0.
        BatchOptions expected = logic.Core().Options();
        radio.expect(expected);
        logic.Choose(*RowNamed(radio.group), radio.item);
        EXPECT_EQ(logic.Core().Options(), expected);
        EXPECT_EQ(view.shown, expected);
    }
}

TEST_F(WindowLogicTest, CommandLineIsTakenOnceWhenFirstShown) {
    Pdf("a.pdf", {{595.28, 841.89}, {841.89, 595.28}});
    logic.FirstShown({"-E", "-s", At("a.pdf"), "notes.txt"});
    EXPECT_TRUE(logic.Core().Options().MISplitPDF);
    EXPECT_FALSE(logic.Core().Options().MIAutoExit);
    EXPECT_EQ(view.shown, logic.Core().Options());
    EXPECT_EQ(view.list, At("a.pdf"));
    EXPECT_EQ(view.statuses.back(), "Разделено листов: 2");
    EXPECT_FALSE(view.closed);
    EXPECT_EQ(logic.ExitCode(), 0);
    // An unchanged number of statuses after the second call shows that no run began, and the merge
    // option staying off shows that its switches were not applied either.
    const size_t shownBefore = view.statuses.size();
    logic.FirstShown({"-m", At("a.pdf")});
    EXPECT_EQ(view.statuses.size(), shownBefore);
    EXPECT_FALSE(logic.Core().Options().MIMergePDF);
}

TEST_F(WindowLogicTest, AutoExitClosesAfterEveryRunWithTheConsolesExitCode) {
    struct Case {
        const char* name;
        Strings arguments; // after "-e"; names in the test's folder
        std::function<void(FakeKompas&)> kompas;
        int code;
        bool errorBox; // an error escaped the run
    };
    Pdf("good.pdf", {{595.28, 841.89}});
    Touch("notes.pdf", "notes, not a PDF");
    Touch("x.cdw", "drawing");
    Touch("file.txt");
    // A folder stands where the merged file of "taken" would be written, so that output cannot be
    // created.
    std::filesystem::create_directories(dir.Path() / "taken" / "taken_merged.pdf");
    Pdf("taken/a.pdf", {{595.28, 841.89}});
    const auto running = [](FakeKompas& k) { k.running = {"Kompas.Application.5"}; };
    // The codes expected: 0 when everything went through, 3 when some or all inputs were left out
    // or failed, 2 for an empty list, 1 when the run could not give its result. notes.pdf passes
    // by its ending but holds no PDF, and "file.txt/sub" cannot be made because file.txt is a
    // file.
    const Case cases[] = {
        {"all processed", {"good.pdf"}, running, 0, false},
        {"a missing file marked", {"good.pdf", "missing.pdf"}, running, 3, false},
        {"nothing accepted", {"missing.pdf"}, running, 3, false},
        {"the list empty (F10)", {}, running, 2, false},
        {"KOMPAS not loaded", {"x.cdw"}, [](FakeKompas& k) { k.canStart = false; }, 1, false},
        {"no converter",
         {"x.cdw"},
         [](FakeKompas& k) {
             k.running = {"Kompas.Application.5"};
             k.hasConverter = false;
         },
         1,
         false},
        {"a failed conversion",
         {"x.cdw", "good.pdf"},
         [&](FakeKompas& k) {
             k.running = {"Kompas.Application.5"};
             k.failingSources = {At("x.cdw")};
         },
         3,
         false},
        {"nothing joined", {"-m", "notes.pdf"}, running, 1, false},
        {"an output not written", {"-m", "-o", "taken/a.pdf"}, running, 1, false},
        {"the output folder cannot be made",
         {"--output-dir", "file.txt/sub", "good.pdf"},
         running,
         1,
         false},
        {"an error escaped the run",
         {"x.cdw"},
         [](FakeKompas& k) {
             k.running = {"Kompas.Application.5"};
             k.failingCalls = {"converter[14]"};
         },
         1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKompas kompas;
        c.kompas(kompas);
        FakeView shownTo;
        // A new window for each case, because the command line is taken once per window.
        WindowLogic window(shownTo, kompas, dir.Path() / "prog");
        std::vector<std::string> arguments = {"-e"};
        // Switches pass unchanged and other arguments become paths in the test's folder: "-m"
        // stays "-m", "good.pdf" becomes At("good.pdf").
        for (const std::string& argument : c.arguments)
            arguments.push_back(argument.rfind("-", 0) == 0 ? argument : At(argument));
        window.FirstShown(arguments);
        // With "-e" alone there is nothing to run, so F10 starts the run on the empty list that
        // ends with code 2.
        if (c.arguments.empty()) {
            EXPECT_FALSE(shownTo.closed); // no run: nothing to close after
            window.KeyDown(kKeyF1 + 9, false);
        }
        EXPECT_EQ(shownTo.closes, 1);
        EXPECT_EQ(window.ExitCode(), c.code);
        // The console front ends with the code of the run as it ended.
        EXPECT_EQ(RunExitCode(window.Core().LastRun()), c.code);
        EXPECT_EQ(shownTo.boxes.size(), c.errorBox ? 1u : 0u);
        EXPECT_EQ(shownTo.boxesAtClose, shownTo.boxes.size()); // closed once it was seen
        // The cases share one folder, so a converted file must not be left for the next. Where
        // there is none, remove returns false and does not throw.
        std::filesystem::remove(dir.Path() / "x.pdf");
    }
}

TEST_F(WindowLogicTest, AnErrorThatEndsARunIsNamedInTheStatus) {
    FakeKompas kompas;
    kompas.running = {"Kompas.Application.5"};
    kompas.failingCalls = {"converter[14]"};
    Touch("x.cdw", "drawing");
    view.list = At("x.cdw");
    WindowLogic window(view, kompas, dir.Path() / "prog");
    window.Start();
    ASSERT_EQ(view.boxes.size(), 1u);
    EXPECT_TRUE(view.boxes[0].error);
    EXPECT_EQ(view.statuses.back(), "Обработка прервана: " + view.boxes[0].text);
    // Without this check, the comparison above would also hold for an error with no text.
    EXPECT_NE(view.boxes[0].text, "");
    EXPECT_FALSE(view.closed);
    // Code 0 although the run failed: the window was not closed by the run. With "-e" the same
    // failure gives 1, as in the last case of the test above.
    EXPECT_EQ(window.ExitCode(), 0);
}

TEST_F(WindowLogicTest, FoldersOnTheCommandLineAreRunLikeDroppedOnes) {
    Pdf("set/a.pdf", {{595.28, 841.89}});
    Pdf("set/b.pdf", {{1190.55, 841.89}});
    Touch("set/readme.txt");
    // Names as the system writes them.
    const auto native = [](const std::string& name) {
        return TextOfPath(PathOfText(name).make_preferred());
    };
    logic.FirstShown({"-m", "-f", At("set")});
    EXPECT_EQ(view.list, native(At("set/a.pdf")) + "\n" + native(At("set/b.pdf")));
    EXPECT_EQ(view.statuses.back(), "Объединено файлов: 2; Листов: 2  (A4: 1 лист, A3: 1 лист)");
    // The three files of the folder plus what the run adds: the merged file, its sheet report and
    // one file for each of the two formats. Vectors compare in order, so the names must stand as
    // Files() returns them.
    Strings written;
    for (const char* name :
         {"set/a.pdf", "set/b.pdf", "set/readme.txt", "set/set_merged.csv", "set/set_merged.pdf",
          "set/set_merged_A3.pdf", "set/set_merged_A4.pdf"})
        written.push_back(native(name));
    EXPECT_EQ(Files(), written);

    // A folder that gives no file starts no run.
    std::filesystem::create_directories(dir.Path() / "empty");
    FakeView other;
    WindowLogic window(other, automation, dir.Path() / "prog");
    // This window is not the fixture's, so its first status has to be shown here. It must remain
    // the only one, and "-e" must not close the window, as no run took place.
    window.ShowAll();
    window.FirstShown({"-e", "-s", At("empty")});
    EXPECT_EQ(other.statuses, Strings{"Перетащите файлы сюда"});
    EXPECT_FALSE(other.closed);
}

TEST_F(WindowLogicTest, DuringARunTheCursorWaitsProgressCountsAndClosingWaits) {
    Pdf("1.pdf", {{595.28, 841.89}});
    Pdf("2.pdf", {{595.28, 841.89}});
    Pdf("3.pdf", {{595.28, 841.89}});
    view.list = At("1.pdf") + "\n" + At("2.pdf") + "\n" + At("3.pdf");
    Strings texts;
    size_t statusesAtFirstPump = 0;
    // Called from inside Start, once per file here, so it sees the window in the middle of a run.
    // It holds the locals by reference, and they outlive the call to Start.
    view.onPump = [&] {
        EXPECT_TRUE(view.waitCursor);
        EXPECT_TRUE(logic.WaitCursorShown());
        texts.push_back(view.progressText);
        EXPECT_EQ(view.taskbarMaximum, 3);
        if (texts.size() == 1) {
            // Read before F10 is pressed, so that a status set by a second run would show as a
            // difference.
            statusesAtFirstPump = view.statuses.size();
            // A second start and a close are asked for: neither happens now.
            logic.KeyDown(kKeyF1 + 9, false);
            EXPECT_EQ(view.statuses.size(), statusesAtFirstPump);
            EXPECT_FALSE(logic.CloseQuery());
            EXPECT_FALSE(view.closed);
        }
    };
    logic.Start();
    // One text per pump: 1 of 3 files is 33%, 2 of 3 is 67%, 3 of 3 is 100%. After the run the
    // text goes back to "0%", while the taskbar keeps its last position, 3.
    EXPECT_EQ(texts, (Strings{"33%", "67%", "100%"}));
    EXPECT_FALSE(view.waitCursor);
    EXPECT_EQ(view.progressText, "0%");
    EXPECT_EQ(view.taskbarPosition, 3);
    EXPECT_EQ(view.statuses.back(), "Сконвертировано файлов: 0");
    // The close asked for during the run comes once the run is through.
    EXPECT_TRUE(view.closed);
    EXPECT_EQ(logic.ExitCode(), 0);
}

TEST(WindowLogicTexts, PercentOfTheBar) {
    // A maximum of 0 gives "0%" and must not lead to a division by zero. 2 of 3 is 66.7 and goes
    // up to 67, but 1 of 8 is exactly 12.5 and gives 12, so a change to rounding halves up would
    // fail here.
    const std::tuple<int, int, const char*> cases[] = {
        {0, 0, "0%"}, {0, 5, "0%"}, {1, 3, "33%"}, {2, 3, "67%"}, {1, 8, "12%"}, {7, 7, "100%"},
    };
    for (const auto& [position, maximum, text] : cases)
        EXPECT_EQ(WindowLogic::PercentText(position, maximum), text);
}
} // namespace
