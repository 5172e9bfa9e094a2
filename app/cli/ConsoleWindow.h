// The main window of the console front: the file list is kept in memory,
// every status text becomes one line of the output, lines the run marks with
// "--- " are reported on the error stream, and a progress bar is drawn on the
// error stream when that is a terminal.
#pragma once

#include <ostream>
#include <string>

#include "BatchWindow.h"
#include "RunReport.h"

class ConsoleWindow final : public BatchWindow {
public:
    // out and err must outlive the window; progressBar: err is a terminal.
    ConsoleWindow(std::ostream& out, std::ostream& err, bool progressBar);

    std::string ListText() const override { return list_; }
    void SetListText(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void SetCountText(const std::string&) override {}
    void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
    void SetProgressPosition(int position) override;
    void SetTaskbarMaximum(int) override {}
    void SetTaskbarPosition(int) override {}
    void SetWaitCursor(bool) override {}
    void ProcessMessages() override;
    void Close() override {}

    const std::string& LastStatus() const { return lastStatus_; }
    // After the run, on the error stream: every problem and warning, each
    // naming its file and cause, then sheets and A4 equivalents per format.
    void ReportRun(const std::string& program, const RunReport& run);

private:
    void DrawBar();
    void EraseBar();

    std::ostream& out_;
    std::ostream& err_;
    bool progressBar_;
    std::string list_;
    std::string lastStatus_;
    int maximum_ = 0;
    int position_ = 0;
    bool barShown_ = false;
};
