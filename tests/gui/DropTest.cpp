// Files and folders dropped on the list, and the count label.
#include <QLabel>
#include <QPlainTextEdit>

#include "GuiTestSupport.h"

namespace {
using WindowDropTest = WindowTest;

TEST_F(WindowDropTest, AcceptedFilesAreListedOnceIgnoringLetterCase) {
    Touch("A/X.PDF");
    Touch("a/b.cdw");
    Touch("a/c.docx");
    DropFiles(form.Memo1->viewport(), {At("A/X.PDF"), At("a/c.docx"), At("a/b.cdw")});
    // These spellings differ from the first drop in case alone; the list keeps the spelling that
    // came first. The docx of the first drop is not listed.
    DropFiles(form.Memo1->viewport(), {At("a/x.pdf"), At("A/X.PDF"), At("A/B.CDW")});
    EXPECT_EQ(ListLines(), QStringList({At("A/X.PDF"), At("a/b.cdw")}));
    EXPECT_EQ(form.Label2->text(), "2");
}

TEST_F(WindowDropTest, FolderAddsItsFilesAndSubFoldersOnlyWhenAsked) {
    Touch("f/1.pdf");
    Touch("f/2.spw");
    Touch("f/notes.docx");
    Touch("f/sub/3.pdf");
    // With sub folders off, only the folder's direct files are taken, and the docx among them is
    // left out.
    DropFiles(form.Memo1->viewport(), {At("f")});
    EXPECT_EQ(ListLines(), QStringList({At("f/1.pdf"), At("f/2.spw")}));

    form.MISubFolders->trigger();
    DropFiles(form.Memo1->viewport(), {At("f")});
    // Files listed already stay where they are; the new one comes last.
    EXPECT_EQ(ListLines(), QStringList({At("f/1.pdf"), At("f/2.spw"), At("f/sub/3.pdf")}));
    EXPECT_EQ(form.Label2->text(), "3");
}

TEST_F(WindowDropTest, FolderNamedLikeAPdfIsListedAndSearched) {
    Touch("d.pdf/in.kdw");
    // The folder's own name ends in .pdf, so it gets a line of its own, followed by the file
    // inside it.
    DropFiles(form.Memo1->viewport(), {At("d.pdf")});
    EXPECT_EQ(ListLines(), QStringList({At("d.pdf"), At("d.pdf/in.kdw")}));
}

TEST_F(WindowDropTest, TypedLinesAreCountedAndDropsDoNotRepeatThem) {
    Touch("t.frw");
    form.Memo1->setPlainText(At("T.FRW"));
    // The count goes by lines, so a typed name counts although no such file was created.
    form.Memo1->appendPlainText("typed.pdf");
    EXPECT_EQ(form.Label2->text(), "2");
    DropFiles(form.Memo1->viewport(), {At("t.frw")});
    EXPECT_EQ(form.Label2->text(), "2");
}
} // namespace
