// vellumo-cli: the batch run without a window. The same switches and file
// arguments as the program's command line, and the same core, report through
// a console window: status texts on standard output, one per line.
//
// Exit codes: 0 the run showed its summary and processed every line; 3 it
// showed its summary, but lines were marked "--- " (missing, unreadable or
// unprocessable files) or conversions failed (or no line could be processed
// at all); 1 KOMPAS could not be loaded, it gave no converter, an output could
// not be written, or an error ended the run; 2 no file to process (usage).
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "Automation.h"
#include "BatchCore.h"
#include "ConsoleArguments.h"
#include "ConsoleWindow.h"
#include "PlatformStream.h"

namespace fs = std::filesystem;

namespace {
constexpr char kProgram[] = "vellumo-cli";

// The folder of the running executable, where "-n" writes.
fs::path ProgramFolder() {
#ifdef _WIN32
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (n < self.size()) return fs::path(self.substr(0, n)).parent_path();
        self.resize(self.size() * 2);
    }
#else
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void Usage(std::ostream& out) {
    out << "usage: " << kProgram
        << " [-e] [-i] [-n] [-s] [-m] [-f] [-o] [options] files and folders\n"
           "       "
        << kProgram << " --help\n";
}

int ExitCode(const RunReport& run) {
    switch (run.end) {
    case RunEnd::reSummary:
        return run.markedLines > 0 || run.failedConversions > 0 || run.failedFiles > 0 ||
                       !run.warnings.empty()
                   ? 3
                   : 0;
    case RunEnd::reNoKompas:
    case RunEnd::reNoConverter:
    case RunEnd::reWriteFailed:
        return 1;
    case RunEnd::reNothing:
        break;
    }
    return run.markedLines > 0 ? 3 : 2;
}

int Run(const std::vector<std::string>& arguments) {
    ConsoleWindow window(std::cout, std::cerr, StderrIsTerminal());
    const std::unique_ptr<Automation> automation = SystemAutomation();
    BatchCore core(window, *automation, ProgramFolder());

    const ConsoleArguments parsed = ParseConsoleArguments(arguments, core.Options());
    if (parsed.help) {
        for (const std::string& line : ConsoleHelpLines())
            std::cout << line << '\n';
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << kProgram << ": " << parsed.error << '\n';
        Usage(std::cerr);
        return 2;
    }
    if (!core.FormActivate(parsed.program, true)) {
        std::cerr << kProgram << ": no files given\n";
        Usage(std::cerr);
        return 2;
    }

    int code = 1;
    try {
        core.MIStartConvClick();
        code = ExitCode(core.LastRun());
        window.ReportRun(kProgram, core.LastRun());
        if (code == 1 && core.LastRun().problems.empty())
            std::cerr << kProgram << ": " << window.LastStatus() << '\n';
        if (code == 2) std::cerr << kProgram << ": no files to process\n";
    } catch (const std::exception& error) {
        std::cerr << kProgram << ": " << error.what() << '\n';
    } catch (...) {
        std::cerr << kProgram << ": unknown error\n";
    }
    // The program ends here, as the window closes: KOMPAS is let go.
    core.FormClose();
    return code;
}
} // namespace

#ifdef _WIN32
// The command line arrives as UTF-16, so names outside the code page survive;
// the core takes them as UTF-8, and so does the console.
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(TextOfPath(argv[i]));
    return Run(arguments);
}
#else
int main(int argc, char** argv) {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
