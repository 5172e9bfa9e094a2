// Runs of the Win32 window: corpus PDFs split, joined and sorted from the
// keys, with the same files and statuses as vellumo-cli.exe; the command line
// with -e closing the window with the run's exit code; what the window shows
// during a run; a second copy refused; and the run log window after a run.
#include <algorithm>
#include <filesystem>
#include <map>

#include "CorpusFilters.h"
#include "FakeKompas.h"
#include "OptionTable.h"
#include "PDFDocument.h"
#include "PlatformStream.h"
#include "RunLog.h"
#include "RunLogDialog.h"
#include "StartUp.h"
#include "Win32TestSupport.h"

namespace fs = std::filesystem;

namespace {
using Strings = std::vector<std::string>;

// Copies the first count corpus files of a few sheets into folder as 1.pdf, 2.pdf, ...
std::vector<std::string> CopyCorpus(size_t count, const fs::path& folder) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewSheets, count);
    std::vector<std::string> copies;
    fs::create_directories(folder);
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path copy = folder / (std::to_string(i + 1) + ".pdf");
        fs::copy_file(files[i].path, copy);
        copies.push_back(TextOfPath(copy));
    }
    return copies;
}

// Every PDF below folder, relative to it, with its page count.
std::map<std::string, int> PdfsIn(const fs::path& folder) {
    std::map<std::string, int> pdfs;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
        TvqPDFDocument document;
        document.OpenFile(TextOfPath(entry.path()), "");
        pdfs[TextOfPath(fs::relative(entry.path(), folder))] = document.PageCount();
    }
    return pdfs;
}

Strings Lines(const std::string& text) {
    Strings lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Takes messages until form's window is gone, at most a few thousand turns;
// the exit code the closed window left with its quit.
int PumpUntilClosed(TForm1& form) {
    for (int turn = 0; turn < 5000 && form.Handle; ++turn) {
        form.ProcessMessages();
        Sleep(2);
    }
    return TakeQuit();
}

using Win32RunTest = FormTest;

TEST_F(Win32RunTest, SplitMergeAndSortFromTheKeysMatchTheConsoleFront) {
    const std::vector<std::string> window = CopyCorpus(3, dir.Path() / "window" / "set");
    const std::vector<std::string> console = CopyCorpus(3, dir.Path() / "console" / "set");
    ASSERT_EQ(window.size(), 3u);
    Strings shown;
    form.OnStatus = [&shown](const std::string& text) { shown.push_back(text); };
    DropFiles(form, window);
    for (WPARAM key : {VK_F7, VK_F8, VK_F9, VK_F10})
        PressKey(form, form.Memo1, key);

    ASSERT_GE(shown.size(), 2u);
    // The summary, then once more with the sheets per format.
    const std::string summary = shown[shown.size() - 2];
    EXPECT_EQ(summary.rfind("Объединено файлов: 3; Листов: ", 0), 0u) << summary;
    EXPECT_EQ(shown.back().rfind(summary + "  (", 0), 0u) << shown.back();
    EXPECT_EQ(WindowTextOf(form.Label1), shown.back());
    shown.pop_back();
    EXPECT_EQ(WindowTextOf(form.AdvSmoothProgressBar1), "0%");
    EXPECT_EQ(form.dwProgressBar1.Maximum(), 3);
    EXPECT_EQ(form.dwProgressBar1.Position(), 3);

    int code = -1;
    Strings arguments = {"-s", "-m", "-f"};
    arguments.insert(arguments.end(), console.begin(), console.end());
    const std::string out = RunProgram(ProgramPath(VELLUMO_CLI), arguments, code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shown, Lines(out));

    const std::map<std::string, int> written = PdfsIn(dir.Path() / "window");
    EXPECT_EQ(written, PdfsIn(dir.Path() / "console"));
    int pages = 0;
    for (int i = 1; i <= 3; ++i)
        pages += written.at("set\\" + std::to_string(i) + ".pdf");
    ASSERT_EQ(written.count("set\\set_merged.pdf"), 1u);
    EXPECT_EQ(written.at("set\\set_merged.pdf"), pages);
    int sheets = 0, sorted = 0;
    for (const auto& [name, count] : written) {
        if (name.find("_p") != std::string::npos) sheets += count;
        if (name.rfind("set\\set_merged_", 0) == 0) sorted += count;
    }
    EXPECT_EQ(sheets, pages);
    EXPECT_EQ(sorted, pages);
}

TEST_F(Win32RunTest, CommandLineWithETakesItsRunAndClosesWithItsExitCode) {
    const std::vector<std::string> pdfs = CopyCorpus(2, dir.Path() / "p");
    ASSERT_EQ(pdfs.size(), 2u);
    struct Case {
        const char* name;
        Strings arguments;
        int code;
    };
    const Case cases[] = {
        {"every line processed", {"-E", "-e", pdfs[0], "-m", "notes.txt", pdfs[1]}, 0},
        {"a missing file", {"-e", "-s", pdfs[0], At("p/missing.pdf")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm1 started(automation, dir.Path(), c.arguments);
        // The window is never activated: the command line is taken once it is shown.
        ASSERT_TRUE(started.Show(SW_SHOWNOACTIVATE));
        EXPECT_EQ(PumpUntilClosed(started), c.code);
        EXPECT_EQ(started.Handle, nullptr);
        EXPECT_EQ(started.ExitCode(), c.code);
        EXPECT_TRUE(started.Core().Options().MIAutoExit);
    }
    EXPECT_EQ(PdfsIn(dir.Path() / "p").count("p_merged.pdf"), 1u);
    EXPECT_EQ(PdfsIn(dir.Path() / "p").count("1_p1.pdf"), 1u);
}

TEST_F(Win32RunTest, DuringARunBarCursorKeysAndClosingFollowTheRun) {
    const std::vector<std::string> pdfs = CopyCorpus(3, dir.Path() / "p");
    ASSERT_EQ(pdfs.size(), 3u);
    form.SetListText(pdfs[0] + "\n" + pdfs[1] + "\n" + pdfs[2]);
    struct Watch {
        TForm1* form;
        Strings texts;
        std::vector<bool> waiting;
    } watch{&form, {}, {}};
    // Sees every text the bar takes; after the first step of the run, a
    // second start and a close are asked for through the queue.
    SetWindowSubclass(
        form.AdvSmoothProgressBar1,
        [](HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
            const LRESULT result = DefSubclassProc(bar, message, wParam, lParam);
            auto* seen = reinterpret_cast<Watch*>(data);
            if (message == WM_SETTEXT) {
                seen->texts.push_back(WindowTextOf(bar));
                seen->waiting.push_back(GetCursor() == LoadCursorW(nullptr, IDC_WAIT));
                if (seen->texts.size() == 2) {
                    PostMessageW(seen->form->Memo1, WM_SYSKEYDOWN, VK_F10, 1);
                    PostMessageW(seen->form->Handle, WM_CLOSE, 0, 0);
                }
            }
            return result;
        },
        7, reinterpret_cast<DWORD_PTR>(&watch));
    Strings shown;
    form.OnStatus = [&shown](const std::string& text) { shown.push_back(text); };
    ClickButton(form, IdOf("StartConv"));
    // The maximum set, each step, and the bar back at 0 after the cursor.
    EXPECT_EQ(watch.texts, (Strings{"0%", "33%", "67%", "100%", "0%"}));
    EXPECT_EQ(watch.waiting, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(shown, (Strings{"Конвертация...", "Сконвертировано файлов: 0"}));
    // The close asked for during the run came once the run was through.
    EXPECT_EQ(PumpUntilClosed(form), 0);
    EXPECT_EQ(form.Handle, nullptr);
}

TEST_F(Win32RunTest, ErrorOfARunIsShownInABoxAfterCursorAndBarAreBack) {
    // KOMPAS failing in the middle of a conversion ends the run with an error.
    FakeKompas fake;
    fake.failingCalls = {"converter[14]"};
    TForm1 window(fake, dir.Path() / "prog", {});
    ASSERT_TRUE(window.Show(SW_SHOWNOACTIVATE));
    Touch("a.cdw");
    window.SetListText(At("a.cdw"));
    const Seen seen = AnswerModal(L"#32770", [&window] { PressKey(window, window.Memo1, VK_F10); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Vellumo");
    EXPECT_FALSE(seen.text.empty());
    EXPECT_FALSE(window.Core().Running());
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(WindowTextOf(window.AdvSmoothProgressBar1), "0%");
}

TEST_F(Win32RunTest, SecondCopyIsRefusedWithAMessage) {
    HANDLE first = CreateMutexW(nullptr, FALSE, L"Vellumo");
    ASSERT_NE(first, nullptr);
    int code = 0;
    const Seen seen = AnswerModal(L"#32770", [&code] { code = RunVellumo({"-e", "x.pdf"}); });
    CloseHandle(first);
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Внимание");
    EXPECT_EQ(seen.text, "Программа уже запущена");
}

TEST_F(Win32RunTest, ProtectedFileAsksInTheDialogAndSkipAllMarksItsLine) {
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(
        [](const CorpusFile& file) { return Supported(file) && !file.userPassword.empty(); });
    ASSERT_TRUE(locked);
    const std::vector<std::string> pdfs = CopyCorpus(1, dir.Path() / "p");
    fs::copy_file(locked->path, dir.Path() / "p" / "locked.pdf");
    form.SetListText(pdfs[0] + "\n" + At("p/locked.pdf"));
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIMergePDF")), 0);
    std::string masked;
    const Seen seen = AnswerModal(
        L"#32770", [this] { PressKey(form, form.Memo1, VK_F10); },
        [&masked](HWND dialog) {
            HWND edit = FindWindowExW(dialog, nullptr, L"EDIT", nullptr);
            masked = (GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD) ? "masked" : "plain";
            HWND skipAll = nullptr;
            for (HWND child = GetWindow(dialog, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                if (WindowTextOf(child) == "Пропустить все") skipAll = child;
            PostMessageW(dialog, WM_COMMAND, WPARAM(GetDlgCtrlID(skipAll)), 0);
        });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Пароль");
    EXPECT_EQ(masked, "masked");
    EXPECT_EQ(ListLines().at(1), "--- " + At("p/locked.pdf"));
    EXPECT_TRUE(fs::exists(dir.Path() / "p" / "p_merged.pdf"));
}

// What the run log window showed and did while it was open: its buttons
// clicked ("Открыть папку" only when enabled), Ctrl+C on the whole text, then
// Esc.
struct LogWindow {
    bool shown = false;
    std::string caption, text, copied, copiedByKeys;
    bool owned = false, resizable = false, withinWorkArea = false, readOnly = false;
    bool scrollBars = false, fixedPitch = false, canOpen = false, closedByEsc = false;
    Strings opened; // the folders the shell was asked to open
};

LogWindow UseRunLog(TForm1& form) {
    LogWindow log;
    form.ShellOpenFolder = [&log](const std::string& folder) { log.opened.push_back(folder); };
    const Seen seen = AnswerModal(
        L"#32770", [&form] { SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MILog")), 0); },
        [&form, &log](HWND window) {
            HWND edit = GetDlgItem(window, kLogTextId);
            HWND open = GetDlgItem(window, kOpenFolderId);
            log.owned = GetWindow(window, GW_OWNER) == form.Handle;
            log.resizable = (GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME) != 0;
            RECT frame, overlap;
            GetWindowRect(window, &frame);
            MONITORINFO monitor = {sizeof monitor, {}, {}, 0};
            GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
            log.withinWorkArea =
                IntersectRect(&overlap, &frame, &monitor.rcWork) && EqualRect(&overlap, &frame);
            const LONG style = GetWindowLongW(edit, GWL_STYLE);
            log.readOnly = (style & ES_MULTILINE) && (style & ES_READONLY);
            log.scrollBars = (style & WS_HSCROLL) && (style & WS_VSCROLL);
            HDC dc = GetDC(edit);
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics;
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
            log.fixedPitch = !(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH); // set: variable
            log.text = WindowTextOf(edit);
            log.canOpen = IsWindowEnabled(open);
            if (log.canOpen) SendMessageW(open, BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(window, kCopyLogId), BM_CLICK, 0, 0);
            log.copied = ClipboardText();
            OpenClipboard(nullptr);
            EmptyClipboard();
            CloseClipboard();
            SendMessageW(edit, EM_SETSEL, 0, -1);
            PressKeyInDialog(window, edit, 'C', true);
            log.copiedByKeys = ClipboardText();
            PressKeyInDialog(window, edit, VK_ESCAPE);
            log.closedByEsc = !IsWindowVisible(window);
            if (!log.closedByEsc) EndDialog(window, 0);
        });
    log.shown = seen.shown;
    log.caption = seen.caption;
    return log;
}

std::string WithCrLf(const std::string& text) {
    std::string lines;
    for (char c : text)
        lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

TEST_F(Win32RunTest, RunLogShowsTheLastRunAndOpensItsFolderCopiesAndCloses) {
    const LogWindow before = UseRunLog(form);
    ASSERT_TRUE(before.shown);
    EXPECT_EQ(before.text, WithCrLf(RunLogText(form.Core().LastRun())));
    EXPECT_FALSE(before.canOpen);
    EXPECT_TRUE(before.opened.empty());

    // A run that splits and joins two files, with a missing file, a damaged
    // one (the first half of a good file) and a protected one skipped.
    const std::optional<CorpusFile> locked = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(locked);
    const std::vector<std::string> pdfs = CopyCorpus(2, dir.Path() / "p");
    ASSERT_EQ(pdfs.size(), 2u);
    fs::copy_file(locked->path, dir.Path() / "p" / "locked.pdf");
    const std::string whole = ReadFileBytes(PathOfText(pdfs[0]));
    WriteFileBytes(dir.Path() / "p" / "damaged.pdf", whole.substr(0, whole.size() / 2));
    const Strings lines = {pdfs[0], At("p/missing.pdf"), At("p/damaged.pdf"), At("p/locked.pdf"),
                           pdfs[1]};
    std::string list;
    for (const std::string& line : lines)
        list += line + "\n";
    form.SetListText(list);
    for (WPARAM key : {VK_F7, VK_F8})
        PressKey(form, form.Memo1, key);
    const Seen asked = AnswerModal(
        L"#32770", [this] { PressKey(form, form.Memo1, VK_F10); },
        [](HWND dialog) {
            // (Any other box, an error's, is closed and fails below.)
            WPARAM answer = IDOK;
            for (HWND child = GetWindow(dialog, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                if (WindowTextOf(child) == "Пропустить все") answer = WPARAM(GetDlgCtrlID(child));
            PostMessageW(dialog, WM_COMMAND, answer, 0);
        });
    EXPECT_EQ(asked.caption, "Пароль");
    const RunReport& run = form.Core().LastRun();
    ASSERT_EQ(run.lines.size(), lines.size());
    for (size_t i : {1, 2, 3})
        EXPECT_FALSE(run.lines[i].why.empty()) << lines[i];
    ASSERT_TRUE(fs::exists(dir.Path() / "p" / "p_merged.pdf"));

    const LogWindow after = UseRunLog(form);
    ASSERT_TRUE(after.shown);
    EXPECT_EQ(after.caption, "Журнал");
    EXPECT_TRUE(after.owned);
    EXPECT_TRUE(after.resizable);
    EXPECT_TRUE(after.withinWorkArea);
    EXPECT_TRUE(after.readOnly);
    EXPECT_TRUE(after.scrollBars);
    EXPECT_TRUE(after.fixedPitch);
    // The text of this run in place of the one before, every line of the
    // list in it.
    EXPECT_EQ(after.text, WithCrLf(RunLogText(run, OptionsText(form.Core().Options()))));
    for (const std::string& line : lines)
        EXPECT_NE(after.text.find(line), std::string::npos) << line;
    ASSERT_TRUE(after.canOpen);
    ASSERT_EQ(after.opened.size(), 1u);
    EXPECT_TRUE(fs::equivalent(PathOfText(after.opened[0]), dir.Path() / "p")) << after.opened[0];
    EXPECT_EQ(after.copied, after.text);
    EXPECT_EQ(after.copiedByKeys, after.text);
    EXPECT_TRUE(after.closedByEsc);
}
// The folder chosen takes the run's outputs; with none, saving in a program
// folder that cannot be written is told before anything is written.
TEST_F(Win32RunTest, RunsWriteIntoTheChosenFolderOrTellAnUnwritableProgramFolder) {
    const std::vector<std::string> pdfs = CopyCorpus(1, dir.Path() / "p");
    ASSERT_EQ(pdfs.size(), 1u);
    form.SetListText(pdfs[0]);
    std::string chosen = At("out");
    form.FolderDialog = [&chosen](HWND, const std::string&, const std::string&) { return chosen; };
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIOutputDir")), 0);
    PressKey(form, form.Memo1, VK_F8);
    PressKey(form, form.Memo1, VK_F10);
    EXPECT_EQ(PdfsIn(dir.Path() / "out").count("p_merged.pdf"), 1u);
    EXPECT_EQ(PdfsIn(dir.Path() / "p").size(), 1u);

    chosen.clear();
    SendMessageW(form.Handle, WM_COMMAND, WPARAM(IdOf("MIOutputDir")), 0);
    PressKey(form, form.Memo1, VK_F6);
    PressKey(form, form.Memo1, VK_F10);
    EXPECT_EQ(WindowTextOf(form.Label1),
              "Папка программы недоступна для записи: " + At("prog") +
                  "; выберите «Папка для результатов...» (--output-dir)");
    EXPECT_FALSE(fs::exists(dir.Path() / "prog"));
}

} // namespace
