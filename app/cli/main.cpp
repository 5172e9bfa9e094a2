// vellumo-cli: the batch run without a window. The same switches and file
// arguments as the program's command line, and the same core, report through
// a console window: status texts on standard output, one per line.
//
// Exit codes: 0 the run showed its summary and processed every line; 3 it
// showed its summary, but lines were marked "--- " (missing, unreadable or
// unprocessable files) or conversions failed (or no line could be processed
// at all); 1 KOMPAS could not be loaded, it gave no converter, an output could
// not be written, or an error ended the run; 2 no file to process (usage).
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "Automation.h"
#include "BatchCore.h"
#include "ConsoleArguments.h"
#include "ConsoleWindow.h"

namespace fs = std::filesystem;

namespace {
constexpr char kProgram[] = "vellumo-cli";

// The folder of the running executable, where "-n" writes.
fs::path ProgramFolder(const char* argv0) {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) return self.parent_path();
    return fs::absolute(argv0, error).parent_path();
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
        return run.markedLines > 0 || run.failedConversions > 0 || run.failedFiles > 0 ? 3 : 0;
    case RunEnd::reNoKompas:
    case RunEnd::reNoConverter:
    case RunEnd::reWriteFailed:
        return 1;
    case RunEnd::reNothing:
        break;
    }
    return run.markedLines > 0 ? 3 : 2;
}
} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    ConsoleWindow window(std::cout, std::cerr, isatty(fileno(stderr)) != 0);
    const std::unique_ptr<Automation> automation = SystemAutomation();
    BatchCore core(window, *automation, ProgramFolder(argv[0]));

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
