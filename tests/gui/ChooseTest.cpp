// The menu's commands that ask through a dialog: files and a folder added to
// the list as a drop adds them, and the folder the results are written to.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <filesystem>

#include "CorpusFilters.h"
#include "GuiTestSupport.h"

namespace {
class WindowChooseTest : public WindowTest {
protected:
    // The dialogs answer what the test puts in files and folder, and note
    // what they were asked.
    WindowChooseTest() {
        form.Desktop.openFileNames = [this](QWidget* parent, const QString& caption,
                                            const QString& filter) {
            EXPECT_EQ(parent, &form);
            asked << caption + " | " + filter;
            return files;
        };
        form.Desktop.existingDirectory = [this](QWidget* parent, const QString& caption,
                                                const QString& start) {
            EXPECT_EQ(parent, &form);
            asked << caption + " | " + start;
            return folder;
        };
    }
    // Finds the command by its object name in the pop-up menu and triggers it. The ASSERT leaves
    // just this helper, so the calling test goes on after an unknown name.
    void Choose(const char* item) {
        QAction* action = form.PopupMenu1->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    QStringList files;
    QString folder;
    QStringList asked;
};

TEST_F(WindowChooseTest, AddFilesListsTheChosenDocumentsOnceAndCancelAddsNothing) {
    Touch("A/X.PDF");
    Touch("a/b.cdw");
    Touch("a/c.docx");
    form.Memo1->setPlainText(At("a/b.cdw"));
    // Of the four answers one is new. c.docx is no drawing or PDF, B.CDW differs from the listed
    // b.cdw in case alone, and a/x.pdf likewise repeats A/X.PDF, so the list goes from one line to
    // two.
    files = {At("A/X.PDF"), At("a/c.docx"), At("a/B.CDW"), At("a/x.pdf")};
    Choose("MIAddFiles");
    EXPECT_EQ(asked, QStringList({"Добавить файлы | Чертежи КОМПАС и PDF "
                                  "(*.pdf *.cdw *.spw *.frw *.kdw);;Все файлы (*)"}));
    EXPECT_EQ(ListLines(), QStringList({At("a/b.cdw"), At("A/X.PDF")}));
    EXPECT_EQ(form.Label2->text(), "2");

    files.clear();
    Choose("MIAddFiles");
    // The second entry proves that the dialog was opened again and the empty answer, not a missing
    // call, left the list alone.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(ListLines(), QStringList({At("a/b.cdw"), At("A/X.PDF")}));
}

TEST_F(WindowChooseTest, AddFolderListsItsFilesAndSubFoldersOnlyWhenAsked) {
    Touch("f/1.pdf");
    Touch("f/2.spw");
    Touch("f/notes.docx");
    Touch("f/sub/3.pdf");
    folder = At("f");
    Choose("MIAddFolder");
    EXPECT_EQ(asked, QStringList({"Добавить папку | "}));
    EXPECT_EQ(ListLines(), QStringList({At("f/1.pdf"), At("f/2.spw")}));

    form.MISubFolders->trigger();
    Choose("MIAddFolder");
    // The same folder is added a second time. 1.pdf and 2.spw are already listed, so sub/3.pdf is
    // the one new line: 2 + 1 = 3.
    EXPECT_EQ(ListLines(), QStringList({At("f/1.pdf"), At("f/2.spw"), At("f/sub/3.pdf")}));

    folder.clear();
    Choose("MIAddFolder");
    EXPECT_EQ(ListLines().size(), 3);
    EXPECT_EQ(form.Label2->text(), "3");
}

TEST_F(WindowChooseTest, OutputFolderIsSetStartsTheNextChoiceAndCancelClearsIt) {
    folder = At("out");
    Choose("MIOutputDir");
    EXPECT_EQ(form.Core().Options().outputDir, folder.toStdString());
    EXPECT_EQ(form.Label1->text(), "Папка для результатов: " + folder);

    folder.clear();
    Choose("MIOutputDir");
    // The first choice starts from an empty folder, the second from the one just set. The start is
    // noted before the empty answer clears the option.
    EXPECT_EQ(asked,
              QStringList({"Папка для результатов | ", "Папка для результатов | " + At("out")}));
    EXPECT_EQ(form.Core().Options().outputDir, "");
    EXPECT_EQ(form.Label1->text(), "Результаты записываются рядом с исходными файлами");
}

// The folder chosen takes the run's outputs; with none, saving in a program
// folder that cannot be written is told before anything is written.
TEST_F(WindowChooseTest, RunsWriteIntoTheChosenFolderOrTellAnUnwritableProgramFolder) {
    const std::vector<std::filesystem::path> pdfs =
        CopyCorpus(CorpusFilesWhere(FewSheets, 1), dir.Path() / "p");
    // pdfs[0] is read next, so the test must stop here if the corpus gave no file.
    ASSERT_EQ(pdfs.size(), 1u);
    form.SetListText(TextOfPath(pdfs[0]));
    folder = At("out");
    Choose("MIOutputDir");
    Choose("MIMergePDF");
    form.StartConv->click();
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "out" / "p_merged.pdf"));
    // The one entry left in p is the copied 1.pdf itself, so nothing was written beside the
    // source.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "p"),
                            std::filesystem::directory_iterator()),
              1);

    folder.clear();
    Choose("MIOutputDir");
    // Merging is still on from the first run. With the output folder cleared, MIExeSave directs
    // the results to "prog", the program folder the fixture gave the window and which the test
    // does not create.
    Choose("MIExeSave");
    form.StartConv->click();
    EXPECT_EQ(form.Label1->text(), "Папка программы недоступна для записи: " + At("prog") +
                                       "; выберите «Папка для результатов...» (--output-dir)");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "prog"));
}

} // namespace
