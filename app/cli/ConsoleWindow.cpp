/*
 * Turns the batch core's window calls into console text. Status texts go to one stream; newly
 * marked list lines, the progress bar and the final report go to the other. Both may share a
 * terminal, so text is written only after the bar is erased, and status and list updates then
 * redraw it from the stored position and maximum.
 */
#include "ConsoleWindow.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "SheetReport.h"

namespace {
constexpr char kMark[] = "--- ";
constexpr int kBarWidth = 40;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // Lists joined with CRLF would otherwise keep a trailing '\r' in each line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
} // namespace

ConsoleWindow::ConsoleWindow(std::ostream& out, std::ostream& err, bool progressBar)
    : out_(out), err_(err), progressBar_(progressBar) {}

void ConsoleWindow::SetListText(const std::string& text) {
    const std::vector<std::string> before = Lines(list_);
    const std::vector<std::string> after = Lines(text);
    list_ = text;
    // The run marks lines in place; new lines come only from the intake.
    if (before.size() != after.size()) return;
    EraseBar();
    // Lines are compared by index, so an unchanged mark from an earlier call is not reported
    // again.
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i] && after[i].rfind(kMark, 0) == 0) err_ << after[i] << '\n';
    err_.flush();
    DrawBar();
}

void ConsoleWindow::SetStatusText(const std::string& text) {
    EraseBar();
    lastStatus_ = text;
    out_ << text << '\n';
    // Flushed before the bar is redrawn, as the two streams are buffered separately.
    out_.flush();
    DrawBar();
}

void ConsoleWindow::SetProgressPosition(int position) {
    position_ = position;
    if (position_ > 0) {
        DrawBar();
    } else {
        EraseBar();
    }
}

void ConsoleWindow::ProcessMessages() {
    out_.flush();
    err_.flush();
}

void ConsoleWindow::DrawBar() {
    // Also keeps the division below from a zero maximum.
    if (!progressBar_ || position_ <= 0 || maximum_ <= 0) return;
    // Position 5 of 8 gives 0.625: 25 of 40 cells and 63%.
    const double share = std::min(1.0, double(position_) / maximum_);
    const int filled = int(share * kBarWidth);
    err_ << "\r[" << std::string(size_t(filled), '#')
         << std::string(size_t(kBarWidth - filled), ' ') << "] " << int(share * 100 + 0.5) << '%';
    err_.flush();
    barShown_ = true;
}

void ConsoleWindow::EraseBar() {
    if (!barShown_) return;
    // Returns to column one and clears to the line's end.
    err_ << "\r\033[K";
    err_.flush();
    barShown_ = false;
}

void ConsoleWindow::ReportRun(const std::string& program, const RunReport& run) {
    EraseBar();
    for (const std::string& problem : run.problems)
        err_ << program << ": " << problem << '\n';
    for (const std::string& warning : run.warnings)
        err_ << program << ": warning: " << warning << '\n';
    for (const FormatTotal& total : run.formats)
        err_ << FormatTotalLine(total) << '\n';
    if (!run.reviewFile.empty()) err_ << "Уменьшенный комплект: " << run.reviewFile << '\n';
    if (!run.reportFile.empty()) err_ << "Отчёт: " << run.reportFile << '\n';
    err_.flush();
}
