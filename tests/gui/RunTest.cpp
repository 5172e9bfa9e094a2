// Batch runs started from the window: real corpus PDFs split, joined and
// sorted by format, the same results as vellumo-cli, the command line with
// "-e", errors of a run, and the start-up of a second copy.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "Application.h"
#include "CorpusFilters.h"
#include "FakeKompas.h"
#include "GuiTestSupport.h"
#include "PasswordDialog.h"
#include "PeerTools.h"
#include "SingleInstance.h"
#include "StartUp.h"

namespace fs = std::filesystem;

namespace {
// Every PDF below folder, relative to it, with its page count.
std::map<std::string, int> PdfsIn(const fs::path& folder) {
    // The keys are paths relative to the folder, so two trees in different places compare equal
    // when they hold the same files with the same page counts. The extension test is
    // case-sensitive, and directories are passed over even if their name ends in .pdf.
    std::map<std::string, int> pdfs;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".pdf")
            pdfs[fs::relative(entry.path(), folder).string()] = QpdfPageCount(entry.path());
    return pdfs;
}

// Empty strings are dropped after the split, so the newline that ends the output adds no entry.
// Blank lines between statuses vanish too.
QStringList StatusLines(const std::string& out) {
    QStringList lines = QString::fromStdString(out).split('\n');
    lines.removeAll("");
    return lines;
}

using WindowRunTest = WindowTest;

// The same three files are copied into two trees, one worked on through the window and one by
// vellumo-cli. The statuses, file names and page counts must agree, so the keys pressed before F10
// have to choose the same work as -s -m -f.
TEST_F(WindowRunTest, SplitMergeAndSortFromTheWindowMatchTheConsoleFront) {
    const std::vector<CorpusFile> files = CorpusFilesWhere(FewSheets, 3);
    ASSERT_EQ(files.size(), 3u);
    // Same folder name, so the merged and format files are named alike.
    const std::vector<fs::path> gui = CopyCorpus(files, dir / "gui" / "set");
    const std::vector<fs::path> cli = CopyCorpus(files, dir / "cli" / "set");

    // A spy records only what is emitted after it is made, so it has to stand before the drop and
    // the keys.
    QSignalSpy statuses(&form, &TForm1::StatusShown);
    QStringList dropped;
    for (const fs::path& pdf : gui)
        dropped << QString::fromStdString(pdf.string());
    DropFiles(form.Memo1->viewport(), dropped);
    for (int key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10})
        PressKey(form.Memo1, key);

    QStringList shown;
    for (const QList<QVariant>& signal : statuses)
        shown << signal.at(0).toString();
    // This has to stop the test on a shorter list, since the index size() - 2 below would
    // otherwise fall outside it.
    ASSERT_GE(shown.size(), 2);
    // The summary, then once more with the sheets per format of the sorting.
    const QString summary = shown.at(shown.size() - 2);
    EXPECT_TRUE(summary.startsWith("Объединено файлов: 3; Листов: ")) << summary.toStdString();
    EXPECT_TRUE(shown.back().startsWith(summary + "  (")) << shown.back().toStdString();
    EXPECT_EQ(form.Label1->text(), shown.back());
    // The line with the sheets per format is taken off because the console output is compared with
    // the rest of the list, which now ends with the plain summary.
    shown.removeLast();
    EXPECT_TRUE(form.Label1->text().contains(
        QString::fromStdString(form.Core().LastRun().formats.at(0).format) + ": "));
    // The two progress displays end differently: the bar goes back to 0, while dwProgressBar1
    // keeps its final 3 of 3.
    EXPECT_EQ(form.AdvSmoothProgressBar1->value(), 0);
    EXPECT_EQ(form.dwProgressBar1.Maximum(), 3);
    EXPECT_EQ(form.dwProgressBar1.Position(), 3);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Starting from -1 keeps an exit code that was never filled in from passing as success. The
    // error stream is discarded in the command, so messages there can't upset the comparison of
    // the statuses.
    int exitCode = -1;
    std::string command = ShellQuote(VELLUMO_CLI) + " -s -m -f";
    for (const fs::path& pdf : cli)
        command += " " + ShellQuote(pdf.string());
    const std::string out = RunCommand(command + " 2>/dev/null", &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(shown, StatusLines(out));

    const std::map<std::string, int> written = PdfsIn(dir / "gui");
    EXPECT_EQ(written, PdfsIn(dir / "cli"));
    // Sheet files of every source, the merged file and at least one format file.
    int pages = 0, sheets = 0;
    // The copies are named 1.pdf, 2.pdf and so on. If the first has two pages, set/1_p1.pdf and
    // set/1_p2.pdf are looked up; count gives 1 or 0 for each, so the sum reaches the page total
    // only when no sheet file is missing.
    for (size_t i = 0; i < gui.size(); ++i) {
        const int count = QpdfPageCount(gui[i]);
        pages += count;
        for (int sheet = 1; sheet <= count; ++sheet)
            sheets += written.count("set/" + std::to_string(i + 1) + "_p" + std::to_string(sheet) +
                                    ".pdf");
    }
    EXPECT_EQ(sheets, pages);
    ASSERT_EQ(written.count("set/set_merged.pdf"), 1u);
    EXPECT_EQ(written.at("set/set_merged.pdf"), pages);
    // The prefix ends in an underscore, which leaves set_merged.pdf itself out. The page counts of
    // the remaining files must add up to the page total, so a sheet lost or written twice in the
    // sorting would show.
    int sorted = 0;
    for (const auto& [name, count] : written)
        if (name.rfind("set/set_merged_", 0) == 0) sorted += count;
    EXPECT_EQ(sorted, pages);
}

TEST_F(WindowRunTest, CommandLineWithEConvertsAndClosesTheWindow) {
    const std::vector<fs::path> pdfs = CopyCorpus(CorpusFilesWhere(FewSheets, 2), dir / "p");
    ASSERT_EQ(pdfs.size(), 2u);
    // Only the two PDF paths count as files: Label2 is expected to read 2 although notes.txt is
    // also given. No -s is passed, hence the check that splitting stays off.
    TForm1 started(automation, dir.Path(),
                   {"-E", "-e", QString::fromStdString(pdfs[0].string()), "-m", "notes.txt",
                    QString::fromStdString(pdfs[1].string())});
    // The command line is taken once the window is shown, whether or not it
    // ever becomes active; then the run closes it.
    started.show();
    // The limit on turns ends the wait if the window stays open, so the test fails at the next
    // check instead of hanging.
    for (int turn = 0; turn < 1000 && started.isVisible(); ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(started.isVisible());
    EXPECT_EQ(started.ExitCode(), 0);
    EXPECT_TRUE(started.MIAutoExit->isChecked());
    EXPECT_TRUE(started.ToolButton3->isChecked());
    EXPECT_FALSE(started.MISplitPDF->isChecked());
    EXPECT_EQ(started.Label2->text(), "2");
    EXPECT_TRUE(fs::exists(dir / "p" / "p_merged.pdf"));
    EXPECT_TRUE(started.Label1->text().startsWith("Объединено файлов: 2"));

    // Showing it again repeats nothing.
    started.show();
    // Twenty turns give a run queued by the second show the chance to start. The sign looked for
    // is p_merged_1.pdf beside the first merged file.
    for (int turn = 0; turn < 20; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(fs::exists(dir / "p" / "p_merged_1.pdf"));
}

TEST_F(WindowRunTest, DuringARunBarCursorAndClosingFollowTheRun) {
    const std::vector<fs::path> pdfs = CopyCorpus(CorpusFilesWhere(FewSheets, 3), dir / "p");
    ASSERT_EQ(pdfs.size(), 3u);
    form.Memo1->setPlainText(QString::fromStdString(pdfs[0].string() + "\n" + pdfs[1].string() +
                                                    "\n" + pdfs[2].string()));
    form.show();
    QStringList texts;
    std::vector<bool> waiting;
    // The slot runs inside click(), while the run is still going, so it sees the state in mid-run.
    // The value 0 is skipped because it belongs to the bar's reset. With three files the steps 1,
    // 2 and 3 read 33%, 67% and 100%.
    QObject::connect(form.AdvSmoothProgressBar1, &QProgressBar::valueChanged, [&](int value) {
        if (value == 0) return;
        texts << form.AdvSmoothProgressBar1->text();
        // overrideCursor() returns null when no cursor is set, so it is tested before its shape is
        // read.
        waiting.push_back(QApplication::overrideCursor() &&
                          QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        // Closing during the run is put off until the run is through.
        if (value == 1) {
            // close() returns false when the window refuses the close event. The request is
            // remembered all the same: the window is expected to be hidden once click() returns.
            EXPECT_FALSE(form.close());
        }
        EXPECT_TRUE(form.isVisible());
    });
    form.StartConv->click();
    EXPECT_EQ(texts, QStringList({"33%", "67%", "100%"}));
    EXPECT_EQ(waiting, std::vector<bool>({true, true, true}));
    EXPECT_EQ(form.AdvSmoothProgressBar1->text(), "0%");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(WindowRunTest, ErrorOfARunIsShownAfterCursorAndBarAreBack) {
    // KOMPAS failing in the middle of a conversion ends the run with an error.
    FakeKompas fake;
    // The fake is declared before the window that uses it, so it is destroyed after it. This test
    // works on its own window, not on the fixture's form.
    fake.failingCalls = {"converter[14]"};
    TForm1 window(fake, dir.Path() / "prog", {});
    Touch("a.cdw");
    window.Memo1->setPlainText(At("a.cdw"));
    const BoxSeen seen = AnswerMessageBox([&window] { window.StartConv->click(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Vellumo");
    EXPECT_FALSE(seen.text.isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.AdvSmoothProgressBar1->value(), 0);
    EXPECT_FALSE(window.Running());
}

// The unreadable file stands first in the list, so the merged file can only appear if the run
// carries on past it. Its page count equals that of the good PDF alone.
TEST_F(WindowRunTest, UnreadableFileIsMarkedAndTheRunGoesOn) {
    const std::vector<fs::path> pdfs = CopyCorpus(CorpusFilesWhere(FewSheets, 1), dir / "p");
    WriteFileBytes(dir / "p" / "bad.pdf", "this is no PDF at all");
    form.Memo1->setPlainText(At("p/bad.pdf") + "\n" + QString::fromStdString(pdfs[0].string()));
    form.MIMergePDF->trigger();
    form.StartConv->click();
    EXPECT_EQ(ListLines().at(0), "--- " + At("p/bad.pdf"));
    EXPECT_EQ(QpdfPageCount(dir / "p" / "p_merged.pdf"), QpdfPageCount(pdfs[0]));
    EXPECT_FALSE(form.Running());
}

TEST_F(WindowRunTest, SecondStartDuringARunIsRefused) {
    const std::vector<fs::path> pdfs = CopyCorpus(CorpusFilesWhere(FewSheets, 2), dir / "p");
    form.Memo1->setPlainText(QString::fromStdString(pdfs[0].string() + "\n" + pdfs[1].string()));
    QSignalSpy statuses(&form, &TForm1::StatusShown);
    // Keys waiting in the queue arrive while the run pumps messages.
    QApplication::postEvent(form.Memo1,
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier));
    // One run gives two statuses, the start and the result, so a second run let through would
    // raise the count above 2. No PDF option is switched on and the list holds only PDFs, hence 0
    // converted files.
    PressKey(form.Memo1, Qt::Key_F10);
    QApplication::processEvents();
    ASSERT_EQ(statuses.count(), 2);
    EXPECT_EQ(statuses.at(0).at(0).toString(), "Конвертация...");
    EXPECT_EQ(statuses.at(1).at(0).toString(), "Сконвертировано файлов: 0");
}

TEST_F(WindowRunTest, SecondCopyIsRefusedWithAMessage) {
    // This instance holds the name for the whole test, so the start below finds it taken. The code
    // begins at 0, so the 1 expected later must come from RunVellumo.
    SingleInstance first("Vellumo");
    ASSERT_TRUE(first.Acquire());
    int code = 0;
    const BoxSeen seen = AnswerMessageBox(
        [&code] { code = RunVellumo(*static_cast<TApplication*>(QApplication::instance())); });
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Внимание");
    EXPECT_EQ(seen.text, "Программа уже запущена");
}

TEST_F(WindowRunTest, ProtectedFileAsksForItsPasswordAndJoins) {
    const std::optional<CorpusFile> found = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(found);
    const std::vector<fs::path> pdfs =
        CopyCorpus({CorpusFilesWhere(FewSheets, 1).at(0), *found}, dir / "p");
    const int plainPages = QpdfPageCount(pdfs[0]);
    form.Memo1->setPlainText(QString::fromStdString(pdfs[0].string() + "\n" + pdfs[1].string()));
    form.MIMergePDF->trigger();

    // The first answer is wrong, the second right: the dialog comes back once.
    int asked = 0;
    AnswerPasswordDialogs(
        [&](TPasswordDialog& dialog) {
            EXPECT_EQ(dialog.EditPassword->echoMode(), QLineEdit::Password);
            // The counter is raised after the comparison: the first dialog sees 0 and gets the
            // wrong password, the second sees 1 and gets the right one. A final count of 2 also
            // shows that no third dialog came.
            dialog.EditPassword->setText(
                asked++ == 0 ? "wrong" : QString::fromStdString(found->userPassword));
            dialog.ButtonOk->click();
        },
        [this] { form.MIStartConvClick(); });
    EXPECT_EQ(asked, 2);
    // The protected file adds exactly one page here, so a different corpus file chosen by the
    // filter would need another number.
    EXPECT_EQ(QpdfPageCount(dir / "p" / "p_merged.pdf"), plainPages + 1);
    EXPECT_FALSE(form.Label1->text().contains(QString::fromStdString(found->userPassword)));
}

// The protected file is second in the list, so the mark is expected at index 1, and the merged
// file holds only the pages of the first.
TEST_F(WindowRunTest, SkippingAProtectedFileMarksItsLine) {
    const std::optional<CorpusFile> found = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(found);
    const std::vector<fs::path> pdfs =
        CopyCorpus({CorpusFilesWhere(FewSheets, 1).at(0), *found}, dir / "p");
    form.Memo1->setPlainText(QString::fromStdString(pdfs[0].string() + "\n" + pdfs[1].string()));
    form.MIMergePDF->trigger();
    AnswerPasswordDialogs([](TPasswordDialog& dialog) { dialog.ButtonSkipAll->click(); },
                          [this] { form.MIStartConvClick(); });
    EXPECT_EQ(QpdfPageCount(dir / "p" / "p_merged.pdf"), QpdfPageCount(pdfs[0]));
    EXPECT_TRUE(ListLines().at(1).startsWith("--- "));
}

TEST_F(WindowRunTest, WindowRendersToAPicture) {
    form.Memo1->setPlainText(
        "D:\\Проект\\Лист 1.cdw\nD:\\Проект\\Лист 2.cdw\nD:\\Проект\\Спецификация.spw");
    form.MIMergePDF->trigger();
    form.MIDistrByFormat->trigger();
    // The progress and the status are set directly, with no run, to give the picture a mid-run
    // look. The listed drawings therefore need not exist.
    form.ShowProgress(2, 3, WindowLogic::PercentText(2, 3));
    form.SetStatusText("Конвертация...");
    form.show();
    QApplication::processEvents();
    const QImage picture = form.grab().toImage();
    // The grabbed image is measured in device pixels, so this size holds only at a scale factor of
    // 1.
    ASSERT_EQ(picture.size(), QSize(331, 276));
    // Every second pixel is sampled both ways, 166 by 138 points for this size, which is enough to
    // tell a drawn window from a blank one.
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "the window looks blank";
    EXPECT_TRUE(picture.save(QString(VELLUMO_BINARY_DIR) + "/vellumo-window.png"));
}
} // namespace
