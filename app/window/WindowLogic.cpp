/*
 * Turns keys, menu choices, drops and dialog answers into changed options and calls of core_,
 * while whatever is seen goes out through view_, so no window toolkit is needed here. Choose is
 * the centre: a key is looked up as a table row and handled like a click on it. The core is given
 * this object and reaches the window through the Set methods, which also remember the status,
 * progress and cursor for later use. A run can pump messages, so actions that would disturb it
 * first ask core_.Running().
 */
#include "WindowLogic.h"

#include <charconv>
#include <exception>
#include <utility>

#include "CommandLine.h"
#include "RunLog.h"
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
    // Set after Memo1Change, so that the first status is the one left standing whatever that call
    // shows.
    SetStatusText(kFirstStatus);
    ShowProgress();
    view_.ShowTaskbarProgress(taskbarPosition_, taskbarMaximum_);
}

void WindowLogic::FirstShown(const std::vector<std::string>& arguments) {
    // A window may be shown more than once, but its arguments are applied and a run started only
    // the first time; exchange sets the flag before anything else can come back here.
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
    // The code of F1 gives key 1 and that of F5, four higher, key 5, the overwrite row. Codes
    // below F1 are not looked up, and a key without a row returns false, so the caller knows it
    // was not used. Rows with keys are checks and commands, so no radio item is needed.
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
        // The one check that acts on the window at once; the others wait in the options until they
        // are read.
        if (row.option == &BatchOptions::MITopmost) view_.SetTopmost(core_.Options().MITopmost);
        break;
    case RowKind::rkRadio:
        // item is the index in the group's captions and is cast to its enumeration unchecked, so
        // the caller has to pass one from the menu's own range.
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
        case WindowCommand::wcAddFiles:
            AddFiles();
            break;
        case WindowCommand::wcAddFolder:
            AddFolder();
            break;
        case WindowCommand::wcOutputDir:
            ChooseOutputDir();
            break;
        case WindowCommand::wcLog:
            ShowRunLog();
            break;
        case WindowCommand::wcAbout:
            view_.ShowMessage(kAboutCaption, AboutText(), false);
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
    // Copied for the run log, which then names the options the run began with even if the menu is
    // changed later. It comes after the Running test, so a refused start does not replace the copy
    // of the run under way.
    runOptions_ = core_.Options();
    try {
        core_.MIStartConvClick();
        ShowRunNotes();
    } catch (const std::exception& error) {
        // The status names the error: "Обработка прервана: ...".
        SetStatusText(core_.LastRun().status);
        view_.ShowMessage(kApplicationTitle, error.what(), true);
        // "Автозакрытие программы" closes once the error is seen; the core
        // keeps the exit code.
        if (core_.Options().MIAutoExit) Close();
    }
}

void WindowLogic::ShowRunNotes() {
    // After a run that sorted by format, the sheets of each format follow the
    // summary, so the print shop's counts are seen without opening the report;
    // lines left out point to the run log, which says why.
    const RunReport& run = core_.LastRun();
    // Only a summary gets notes; after another end they would be hung on a status they do not
    // belong to.
    if (run.end != RunEnd::reSummary) return;
    std::string notes;
    if (!run.formats.empty() && core_.Options().MIDistrByFormat) {
        std::string counts;
        for (const FormatTotal& total : run.formats)
            counts += (counts.empty() ? "" : ", ") + total.format + ": " +
                      CountOf(total.sheets, "лист", "листа", "листов");
        notes += "  (" + counts + ")";
    }
    // The three counts are added up: 1 marked line, 0 failed conversions and 2 failed files make 3
    // left out. CountOf is given the Russian word forms for 1, 2 and 5.
    const int leftOut = run.markedLines + run.failedConversions + run.failedFiles;
    if (leftOut > 0)
        notes += "; пропущено: " + CountOf(leftOut, "строка", "строки", "строк") + ", см. «" +
                 kLogCaption + "»";
    // status_ still holds the last text set, here the run's summary. The notes are appended to it,
    // so a second call for the same run would add them twice.
    if (!notes.empty()) SetStatusText(status_ + notes);
}

void WindowLogic::AddFiles() {
    const std::vector<std::string> files = view_.ChooseFiles(kAddFilesCaption);
    // An empty choice leaves the list as it is; chosen files take the same way into the core as
    // dropped ones.
    if (!files.empty()) core_.rmFileDrop1FileDroped(files);
}

void WindowLogic::AddFolder() {
    const std::string folder = view_.ChooseFolder(kAddFolderCaption, {});
    if (!folder.empty()) core_.rmFileDrop1FileDroped({folder});
}

void WindowLogic::ChooseOutputDir() {
    // The run reads the folder while it writes.
    if (core_.Running()) return;
    std::string& outputDir = core_.Options().outputDir;
    // The present folder is handed to the dialog and then replaced by its answer. An empty answer
    // clears it, and the status then says that results go beside the source files.
    outputDir = view_.ChooseFolder(kOutputDirCaption, outputDir);
    SetStatusText(outputDir.empty() ? "Результаты записываются рядом с исходными файлами"
                                    : std::string(kOutputDirCaption) + ": " + outputDir);
}

void WindowLogic::ShowRunLog() {
    std::string options = OptionsText(runOptions_);
    if (!runOptions_.outputDir.empty())
        options += (options.empty() ? "" : ", ") + std::string(kOutputDirCaption) + ": " +
                   runOptions_.outputDir;
    // The last argument tells the view whether the run has a folder, the same condition under
    // which OpenLogFolder does anything.
    view_.ShowRunLog(RunLogText(core_.LastRun(), options), !core_.LastRun().folder.empty());
}

void WindowLogic::OpenLogFolder() {
    const std::string& folder = core_.LastRun().folder;
    if (!folder.empty()) view_.OpenFolder(folder);
}

void WindowLogic::ShowFormats(const OptionRow& row) {
    // Not during a run: the list is the run's.
    if (core_.Running()) return;
    // Goes through the method here, not straight to view_, so that waitCursor_ is set and
    // AskPassword can bring the wait cursor back if it is called during the reading.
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

std::string WindowLogic::AboutText() {
    return std::string(kApplicationTitle) + ' ' + kVellumoVersion + '\r' +
           "Переводит чертежи КОМПАС в PDF, разбивает их на листы, объединяет и "
           "распределяет по форматам.\r"
           "Лицензия: MIT\r" +
           kVellumoHomePage + '\r';
}

std::string WindowLogic::PercentText(int position, int maximum) {
    // A maximum of 0 gives "0%" instead of a division by zero. Multiplying by 100.0 first makes
    // the sum a double, so large positions do not overflow an int; 2 of 3 is 66.67 and, with no
    // decimals, becomes "67%".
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
    // Kept because ShowRunNotes builds the longer status from it.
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

// The view takes position, maximum and text together, so both numbers are kept and a change of
// either shows all three again.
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
    // Sent to view_ directly, so waitCursor_ keeps what was last asked for; the copy in wait then
    // restores exactly that, be it the wait cursor or the normal one.
    view_.SetWaitCursor(false);
    const PasswordAnswer answer = view_.AskPassword(file, attempt, password);
    view_.SetWaitCursor(wait);
    return answer;
}
