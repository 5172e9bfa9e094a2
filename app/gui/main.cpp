// vellumo: the desktop program.
#include "Application.h"
#include "StartUp.h"
#include "TemporaryFile.h"

int main(int argc, char** argv) {
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    TApplication app(argc, argv);
    return RunVellumo(app);
}
