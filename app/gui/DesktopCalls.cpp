#include "DesktopCalls.h"

#include <QDesktopServices>
#include <QFileDialog>

DesktopCalls SystemDesktop() {
    return {
        [](const QUrl& url) { QDesktopServices::openUrl(url); },
        [](QWidget* parent, const QString& caption, const QString& filter) {
            return QFileDialog::getOpenFileNames(parent, caption, QString(), filter);
        },
        [](QWidget* parent, const QString& caption, const QString& start) {
            return QFileDialog::getExistingDirectory(parent, caption, start);
        },
    };
}
