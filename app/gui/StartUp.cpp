/*
 * Takes the program from the single-copy check through the message loop to its exit code.
 */
#include "StartUp.h"

#include <QMessageBox>
#include <memory>

#include "Application.h"
#include "Automation.h"
#include "SingleInstance.h"
#include "Unit1.h"

int RunVellumo(TApplication& app) {
    SingleInstance instance(kApplicationTitle);
    if (!instance.Acquire()) {
        QMessageBox box(QMessageBox::Warning, kRunningCaption, kRunningText, QMessageBox::Ok);
        box.setObjectName("SecondInstanceBox");
        box.exec();
        return 1;
    }
    // The title of the program, kept apart from the window's caption.
    QApplication::setApplicationName(kApplicationTitle);
    QGuiApplication::setDesktopFileName("vellumo");
    // Declared before the form, which holds a reference to it, and so destroyed after it.
    const std::unique_ptr<Automation> automation = SystemAutomation();
    // mid(1) drops the program's own name from the arguments.
    TForm1 form(*automation, QCoreApplication::applicationDirPath().toStdString(),
                app.arguments().mid(1));
    Form1 = &form;
    form.show();
    const int code = app.exec();
    // A nonzero code from the loop wins over the form's.
    return code != 0 ? code : form.ExitCode();
}
