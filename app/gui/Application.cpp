#include "Application.h"

#include <QKeyEvent>

#include "Unit1.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // notify sees a key event once, with the control it is meant for; the
    // event filters would see it again for every parent it goes on to.
    if (event->type() == QEvent::KeyPress && receiver->isWidgetType())
        if (auto* form = qobject_cast<TForm1*>(static_cast<QWidget*>(receiver)->window()))
            form->FormKeyDown(*static_cast<QKeyEvent*>(event));
    return QApplication::notify(receiver, event);
}
