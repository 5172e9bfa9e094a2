#include "Application.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "Unit1.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // notify sees a key event once, with the control it is meant for; the
    // event filters would see it again for every parent it goes on to.
    if (receiver->isWidgetType())
        if (auto* form = qobject_cast<TForm1*>(static_cast<QWidget*>(receiver)->window())) {
            switch (event->type()) {
            case QEvent::KeyPress:
                form->FormKeyDown(*static_cast<QKeyEvent*>(event));
                break;
            case QEvent::KeyRelease:
                form->FormKeyUp(*static_cast<QKeyEvent*>(event));
                break;
            case QEvent::ContextMenu:
                // The window's key handlers answer the context-menu key with
                // its pop-up menu; the platform's context menu event for the
                // same key would open the list's own menu on top of it.
                if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard)
                    return true;
                break;
            default:
                break;
            }
        }
    return QApplication::notify(receiver, event);
}
