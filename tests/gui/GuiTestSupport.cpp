/*
 * Carries out user actions on the window by sending Qt events straight to a widget, so their
 * effects are there when the call returns. Modal dialogs would block such a call, so the two
 * Answer functions start a timer first, run the action, and let the timer answer from inside the
 * dialog's own event loop. The fixture methods prepare files in the test's folder and read the
 * list back.
 */
#include "GuiTestSupport.h"

#include "PlatformStream.h"

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <filesystem>

// Stands in the global namespace, as QString does, because GoogleTest finds the overload by the
// argument's type.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

void DropFiles(QWidget* widget, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    // data must outlive both events, which hold just a pointer to it.
    data.setUrls(urls);
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the list refuses the drag";
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    ASSERT_TRUE(drop.isAccepted()) << "the list refuses the drop";
}

BoxSeen AnswerMessageBox(const std::function<void()>& act) {
    BoxSeen seen;
    QTimer poll;
    // While a box is open, act is still running; the tick comes from the box's nested loop. A tick
    // that finds no message box waits for the next one.
    QObject::connect(&poll, &QTimer::timeout, [&seen, &poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = {box->windowTitle(), box->text(), true};
        poll.stop();
        box->done(QMessageBox::Ok);
    });
    poll.start(5);
    act();
    // Reached with the timer still running if no box came; seen.shown is then false.
    poll.stop();
    return seen;
}

void AnswerPasswordDialogs(const std::function<void(TPasswordDialog&)>& answer,
                           const std::function<void()>& act) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&answer] {
        if (auto* dialog = qobject_cast<TPasswordDialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
    // The timer is not stopped after an answer, so a second dialog during the same act is answered
    // too.
    poll.start(5);
    act();
}

void WindowTest::Touch(const std::string& name) const {
    const std::filesystem::path path = dir.Path() / PathOfText(name);
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, "x");
}

QStringList WindowTest::ListLines() const {
    const QString text = form.Memo1->toPlainText();
    // Splitting an empty text would give one empty line instead of no lines.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

std::vector<std::filesystem::path>
WindowTest::CopyCorpus(const std::vector<CorpusFile>& files,
                       const std::filesystem::path& folder) const {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> copies;
    for (size_t i = 0; i < files.size(); ++i) {
        copies.push_back(folder / (std::to_string(i + 1) + ".pdf"));
        std::filesystem::copy_file(files[i].path, copies.back());
    }
    return copies;
}
