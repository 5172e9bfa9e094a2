// Two batch runs in one program life against the stand-in KOMPAS server, for
// the Windows end-to-end test: the first run starts KOMPAS; then, while the
// program waits, the test ends that KOMPAS and starts one as the user would;
// the second run attaches to it, and closing must leave it running.
//
//   TwoRunsClient <drawing> <ready file> <go file>
// Writes the ready file after the first run and waits (up to two minutes)
// for the go file before the second. Status texts go to standard output;
// the exit code is that of the second run.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "Automation.h"
#include "BatchCore.h"
#include "PlatformStream.h"

namespace {
class StatusWindow final : public BatchWindow {
public:
    std::string list;
    std::string ListText() const override { return list; }
    void SetListText(const std::string& text) override { list = text; }
    void SetStatusText(const std::string& text) override { std::cout << text << std::endl; }
    void SetCountText(const std::string&) override {}
    void SetProgressMaximum(int) override {}
    void SetProgressPosition(int) override {}
    void SetTaskbarMaximum(int) override {}
    void SetTaskbarPosition(int) override {}
    void SetWaitCursor(bool) override {}
    void ProcessMessages() override {}
    void Close() override {}
};
} // namespace

int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    if (argc != 4) return 2;
    const std::filesystem::path drawing = argv[1], ready = argv[2], go = argv[3];
    const std::unique_ptr<Automation> automation = SystemAutomation();
    StatusWindow window;
    BatchCore core(window, *automation, drawing.parent_path());
    core.Options().MIOverwrite = true;

    window.list = TextOfPath(drawing);
    core.MIStartConvClick();
    std::ofstream(ready) << "first run done\n";
    for (int i = 0; i < 1200 && !std::filesystem::exists(go); ++i)
        Sleep(100);
    window.list = TextOfPath(drawing);
    core.MIStartConvClick();
    core.FormClose();
    return RunExitCode(core.LastRun());
}
