// The run log window "Журнал": the last run's log in a fixed-pitch font, the
// folder of the run's outputs opened in the file manager, the text copied,
// the window within the screen, and its picture after a run that skipped
// files for every reason.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <optional>
#include <set>

#include "CorpusFilters.h"
#include "GuiTestSupport.h"
#include "RunLogDialog.h"

namespace fs = std::filesystem;

namespace {
class WindowRunLogTest : public WindowTest {
protected:
    WindowRunLogTest() {
        form.Desktop.openUrl = [this](const QUrl& url) { opened << url; };
        form.show();
    }
    // Chooses "Журнал": the log window it shows.
    TRunLogDialog* ShowLog() {
        form.PopupMenu1->findChild<QAction*>("MILog")->trigger();
        auto* log = form.findChild<TRunLogDialog*>("RunLog");
        EXPECT_NE(log, nullptr);
        if (log) {
            EXPECT_TRUE(log->isVisible());
        }
        return log;
    }
    // The log window lies within the free area of the screen.
    static void ExpectOnScreen(const TRunLogDialog& log) {
        const QRect room = log.screen()->availableGeometry();
        EXPECT_TRUE(room.contains(log.frameGeometry()))
            << log.frameGeometry().width() << "x" << log.frameGeometry().height() << " on "
            << room.width() << "x" << room.height();
    }

    QList<QUrl> opened;
};

TEST_F(WindowRunLogTest, ShowsTheLastRunOpensItsFolderAndCopiesItsText) {
    TRunLogDialog* log = ShowLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->windowTitle(), "Журнал");
    EXPECT_EQ(log->MemoLog->toPlainText(), "Обработка ещё не запускалась\n");
    EXPECT_FALSE(log->ButtonOpenFolder->isEnabled());
    EXPECT_EQ(log->ButtonOpenFolder->text(), "Открыть папку");
    EXPECT_EQ(log->ButtonCopy->text(), "Копировать");
    EXPECT_EQ(log->ButtonClose->text(), "Закрыть");
    EXPECT_TRUE(log->MemoLog->isReadOnly());
    EXPECT_TRUE(log->MemoLog->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    EXPECT_EQ(log->MemoLog->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The table's columns line up: the font has the log's Cyrillic itself,
    // no fallback font's other widths, and gives every letter one width.
    const QFontMetrics metrics(log->MemoLog->font());
    for (char32_t letter : {U'Ж', U'ё', U'Щ'})
        EXPECT_TRUE(metrics.inFontUcs4(letter));
    for (const char* letter : {"ж", "W", "0", " ", "Ф"})
        EXPECT_EQ(metrics.horizontalAdvance(QString::fromUtf8(letter)),
                  metrics.horizontalAdvance("i"))
            << letter;
    log->ButtonClose->click();
    EXPECT_FALSE(log->isVisible());

    const std::vector<fs::path> pdfs = CopyCorpus(CorpusFilesWhere(FewSheets, 2), dir / "p");
    ASSERT_EQ(pdfs.size(), 2u);
    form.Memo1->setPlainText(At("p/1.pdf") + "\n" + At("p/2.pdf"));
    form.MISplitPDF->trigger();
    form.MIMergePDF->trigger();
    form.StartConv->click();

    // The same window, with the new run's text.
    EXPECT_EQ(ShowLog(), log);
    const QString text = log->MemoLog->toPlainText();
    EXPECT_TRUE(text.startsWith("Итог: " + form.Label1->text() +
                                "\nПараметры: Поверх всех окон, Разбить PDF на листы, Объединять "
                                "файлы PDF, Закладки в общих файлах, Метки страниц\nПапка: " +
                                At("p") + "\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\n1. " + At("p/1.pdf") + " — разбит на ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n" + At("p/p_merged.pdf") + " — ")) << text.toStdString();
    ExpectOnScreen(*log);

    ASSERT_TRUE(log->ButtonOpenFolder->isEnabled());
    log->ButtonOpenFolder->click();
    EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(At("p"))}));

    QApplication::clipboard()->clear();
    log->ButtonCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    EXPECT_EQ(form.findChildren<TRunLogDialog*>().size(), 1);
}

TEST_F(WindowRunLogTest, LongLogStaysWithinTheScreen) {
    const QString name = QString("Очень длинное имя чертежа ").repeated(8);
    QString list;
    for (int i = 0; i < 150; ++i)
        list += At("gone/" + std::to_string(i) + " " + name.toStdString() + ".pdf") + "\n";
    form.Memo1->setPlainText(list);
    form.StartConv->click();
    TRunLogDialog* log = ShowLog();
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->MemoLog->document()->blockCount(), 150);
    ExpectOnScreen(*log);
    // Moved off the screen's corner, it is brought back when shown anew.
    log->move(log->screen()->availableGeometry().bottomRight() - QPoint(50, 50));
    EXPECT_EQ(ShowLog(), log);
    ExpectOnScreen(*log);
}

TEST_F(WindowRunLogTest, PictureAfterARunThatSkippedFiles) {
    const std::optional<CorpusFile> protectedPdf = FirstCorpusFileWhere(Protected);
    ASSERT_TRUE(protectedPdf);
    const std::vector<fs::path> pdfs = CopyCorpus(
        {CorpusFilesWhere(FewSheets, 2).at(0), CorpusFilesWhere(FewSheets, 2).at(1), *protectedPdf},
        dir / "Проект");
    ASSERT_EQ(pdfs.size(), 3u);
    // The first file's header, then nothing usable.
    WriteFileBytes(dir / "Проект" / "4.pdf", "%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R");
    form.Memo1->setPlainText(At("Проект/1.pdf") + "\n" + At("Проект/2.pdf") + "\n" +
                             At("Проект/нет такого.pdf") + "\n" + At("Проект/4.pdf") + "\n" +
                             At("Проект/3.pdf"));
    form.MISplitPDF->trigger();
    form.MIMergePDF->trigger();
    AnswerPasswordDialogs([](TPasswordDialog& dialog) { dialog.ButtonSkipFile->click(); },
                          [this] { form.StartConv->click(); });

    TRunLogDialog* log = ShowLog();
    ASSERT_NE(log, nullptr);
    const QString text = log->MemoLog->toPlainText();
    for (const QString& outcome :
         {"1. " + At("Проект/1.pdf") + " — разбит на", "2. " + At("Проект/2.pdf") + " — разбит на",
          "3. " + At("Проект/нет такого.pdf") + " — пропущен: файл не найден",
          "4. " + At("Проект/4.pdf") + " — пропущен: файл повреждён и не восстановлен",
          "5. " + At("Проект/3.pdf") + " — пропущен: неверный или не заданный пароль"})
        EXPECT_TRUE(text.contains(outcome)) << outcome.toStdString() << "\n" << text.toStdString();
    const QImage picture = log->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "the log looks blank";
    // Text on a plain ground keeps its looks in a palette of 256 colours.
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                    .save(QString(VELLUMO_BINARY_DIR) + "/vellumo-log-qt.png", "PNG", 0));
}
} // namespace
