// The application object of the desktop program. It hands every key pressed
// and let go in the main window to the window's FormKeyDown and FormKeyUp
// before the control with the focus gets it, once per key, however the key
// travels on from there.
#pragma once

#include <QApplication>

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
