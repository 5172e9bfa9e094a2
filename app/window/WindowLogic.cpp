#include "WindowLogic.h"

#include <charconv>
#include <exception>
#include <utility>

#include "CommandLine.h"
#include "RunReport.h"
#include "TextHelpers.h"
#include "VellumoVersion.h"

WindowLogic::WindowLogic(WindowView& view, Automation& automation,
                         std::filesystem::path programFolder)
    : view_(view), core_(*this, automation, std::move(programFolder)) {}

void WindowLogic::ShowAll() {
    view_.ShowOptions(core_.Options());
    view_.SetTopmost(core_.Options().MITopmost);
    core_.Memo1Change();
    SetStatusText(kFirstStatus);
    ShowProgress();
    view_.ShowTaskbarProgress(taskbarPosition_, taskbarMaximum_);
}

void WindowLogic::FirstShown(const std::vector<std::string>& arguments) {
    if (std::exchange(shown_, true)) return;
    const bool run = ApplyCommandLine(core_, arguments);
    view_.ShowOptions(core_.Options());
    view_.SetTopmost(core_.Options().MITopmost);
    // A folder may have given no file.
    if (run && !view_.ListText().empty()) Start();
}

bool WindowLogic::KeyDown(int keyCode, bool ctrl) {
    if (keyCode == kKeyA && ctrl) {
        view_.SelectWholeList();
        return true;
    }
    const OptionRow* row = keyCode >= kKeyF1 ? RowOfKey(keyCode - kKeyF1 + 1) : nullptr;
    if (!row) return false;
    Choose(*row);
    return true;
}

void WindowLogic::Choose(const OptionRow& row, int item) {
    switch (row.kind) {
    case RowKind::rkCheck:
        core_.Options().*row.option = !(core_.Options().*row.option);
        view_.ShowOptions(core_.Options());
        if (row.option == &BatchOptions::MITopmost) view_.SetTopmost(core_.Options().MITopmost);
        break;
    case RowKind::rkRadio:
        row.radio.choose(core_.Options(), item);
        view_.ShowOptions(core_.Options());
        break;
    case RowKind::rkCommand:
        switch (row.command) {
        case WindowCommand::wcHelp:
            view_.ShowMessage(kHelpCaption, HelpText(), false);
            break;
        case WindowCommand::wcStart:
            Start();
            break;
        case WindowCommand::wcClear:
            core_.ClearList();
            break;
        case WindowCommand::wcFormats:
            ShowFormats(row);
            break;
        case WindowCommand::wcNone:
            break;
        }
        break;
    case RowKind::rkSeparator:
    case RowKind::rkSubmenu:
        break;
    }
}

void WindowLogic::Dropped(const std::vector<std::string>& paths) {
    core_.rmFileDrop1FileDroped(paths);
}

void WindowLogic::ListChanged() {
    core_.Memo1Change();
}

void WindowLogic::Start() {
    // A start from a key or click handled while a run pumps messages is
    // refused (the core refuses it as well).
    if (core_.Running()) return;
    try {
        core_.MIStartConvClick();
        ShowFormatCounts();
    } catch (const std::exception& error) {
        SetStatusText(std::string("Обработка прервана: ") + error.what());
        view_.ShowMessage(kApplicationTitle, error.what(), true);
        // "Автозакрытие программы" closes once the error is seen; the core
        // keeps the exit code.
        if (core_.Options().MIAutoExit) Close();
    }
}

void WindowLogic::ShowFormatCounts() {
    // After a run that sorted by format, the sheets of each format follow the
    // summary, so the print shop's counts are seen without opening the report.
    const RunReport& run = core_.LastRun();
    if (run.end != RunEnd::reSummary || run.formats.empty() || !core_.Options().MIDistrByFormat)
        return;
    std::string counts;
    for (const FormatTotal& total : run.formats)
        counts += (counts.empty() ? "" : ", ") + total.format + ": " +
                  CountOf(total.sheets, "лист", "листа", "листов");
    SetStatusText(status_ + "  (" + counts + ")");
}

void WindowLogic::ShowFormats(const OptionRow& row) {
    // Not during a run: the list is the run's.
    if (core_.Running()) return;
    SetWaitCursor(true);
    const Preflight preflight = core_.ReadFormats();
    SetWaitCursor(false);
    std::string text;
    for (const std::string& line : preflight.TableLines())
        text += line + "\r";
    view_.ShowMessage(row.caption, text, false);
}

bool WindowLogic::CloseQuery() {
    return core_.FormCloseQuery();
}

void WindowLogic::Closing() {
    core_.FormClose();
}

std::string WindowLogic::HelpText() {
    std::string text;
    for (const std::string& line : SwitchHelpLines())
        text += line + '\r';
    // Which version is running, for reports of a fault.
    return text + '\r' + kApplicationTitle + ' ' + kVellumoVersion + '\r';
}

std::string WindowLogic::PercentText(int position, int maximum) {
    const double percent = maximum > 0 ? 100.0 * position / maximum : 0;
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, percent, std::chars_format::fixed, 0);
    return std::string(digits, end.ptr) + "%";
}

std::string WindowLogic::ListText() const {
    return view_.ListText();
}

void WindowLogic::SetListText(const std::string& text) {
    view_.SetListText(text);
}

void WindowLogic::SetStatusText(const std::string& text) {
    status_ = text;
    view_.SetStatusText(text);
}

void WindowLogic::SetCountText(const std::string& text) {
    view_.SetCountText(text);
}

void WindowLogic::SetProgressMaximum(int maximum) {
    progressMaximum_ = maximum;
    ShowProgress();
}

void WindowLogic::SetProgressPosition(int position) {
    progressPosition_ = position;
    ShowProgress();
}

void WindowLogic::ShowProgress() {
    view_.ShowProgress(progressPosition_, progressMaximum_,
                       PercentText(progressPosition_, progressMaximum_));
}

void WindowLogic::SetTaskbarMaximum(int maximum) {
    taskbarMaximum_ = maximum;
    view_.ShowTaskbarProgress(taskbarPosition_, taskbarMaximum_);
}

void WindowLogic::SetTaskbarPosition(int position) {
    taskbarPosition_ = position;
    view_.ShowTaskbarProgress(taskbarPosition_, taskbarMaximum_);
}

void WindowLogic::SetWaitCursor(bool wait) {
    waitCursor_ = wait;
    view_.SetWaitCursor(wait);
}

void WindowLogic::ProcessMessages() {
    view_.ProcessMessages();
}

void WindowLogic::Close() {
    view_.Close();
}

PasswordAnswer WindowLogic::AskPassword(const std::string& file, int attempt,
                                        std::string& password) {
    // The dialog is answered under the normal cursor.
    const bool wait = waitCursor_;
    view_.SetWaitCursor(false);
    const PasswordAnswer answer = view_.AskPassword(file, attempt, password);
    view_.SetWaitCursor(wait);
    return answer;
}
