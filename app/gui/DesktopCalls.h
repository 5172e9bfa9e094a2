// What the main window asks of the desktop: its file manager and its file
// dialogs. SystemDesktop() gives the real calls; tests put stand-ins in
// their place.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;

struct DesktopCalls {
    // Opens url with the program the desktop opens it with: a folder in the
    // file manager.
    std::function<void(const QUrl& url)> openUrl;
    // Several existing files chosen in a dialog offering filter (types
    // separated by ";;"): none when cancelled.
    std::function<QStringList(QWidget* parent, const QString& caption, const QString& filter)>
        openFileNames;
    // A folder chosen in a dialog starting at start: empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start)>
        existingDirectory;
};

DesktopCalls SystemDesktop();
