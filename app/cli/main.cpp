// vellumo-cli: the batch run without a window. The same switches and file
// arguments as the program's command line, and the same core, report through
// a console window: status texts on standard output, one per line.
//
// Exit codes: those of RunExitCode (RunReport.h), 1 when an error ended the
// run, 2 for a usage error or no file to process; --formats gives 0, or 3
// when a file could not be read or was read only by repairing it.
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <exception>
#include <iostream>

#include "Automation.h"
#include "BatchCore.h"
#include "CommandLine.h"
#include "ConsoleArguments.h"
#include "ConsoleText.h"
#include "ConsoleWindow.h"
#include "PlatformStream.h"
#include "Preflight.h"
#include "ProgramFolder.h"
#include "TemporaryFile.h"
#include "VellumoVersion.h"

namespace {
constexpr char kProgram[] = "vellumo-cli";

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
        << kProgram << " --formats [--csv|--json] files and folders\n"
        << "       " << kProgram << " --help\n";
}

// The sheets' formats of the listed files, read without writing anything:
// the table on stdout, with csv the sheet report's rows, with json the table
// as JSON; 0 when every file was read, 3 when one could not be or reading
// found it damaged.
int ShowFormats(const BatchCore& core, bool csv, bool json) {
    const Preflight preflight = core.ReadFormats();
    if (json) {
        // Scripts read the table from stdout; people still see what failed.
        std::cout << preflight.JsonText();
        for (const UnreadFile& problem : preflight.problems)
            std::cerr << kProgram << ": " << problem.Text() << '\n';
    } else if (csv) {
        std::cout << SheetReportText(preflight.sheets);
        for (const std::string& file : preflight.conversions)
            std::cerr << kProgram << ": " << file << ": needs conversion\n";
        for (const UnreadFile& problem : preflight.problems)
            std::cerr << kProgram << ": " << problem.Text() << '\n';
    } else {
        for (const std::string& line : preflight.TableLines())
            std::cout << line << '\n';
    }
    for (const std::string& warning : preflight.warnings)
        std::cerr << kProgram << ": warning: " << warning << '\n';
    return preflight.problems.empty() && preflight.warnings.empty() ? 0 : 3;
}

int Run(const std::vector<std::string>& arguments) {
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    BatchOptions options;
    const ConsoleArguments parsed = ParseConsoleArguments(arguments, options);
    // Listing the formats writes nothing on stdout but its table or rows.
    ConsoleWindow window(parsed.formats ? std::cerr : std::cout, std::cerr, StderrIsTerminal());
    const std::unique_ptr<Automation> automation = SystemAutomation();
    BatchCore core(window, *automation, ProgramFolder());
    core.Options() = options;

    if (parsed.version) {
        std::cout << kProgram << ' ' << kVellumoVersion << '\n';
        return 0;
    }
    if (parsed.help) {
        for (const std::string& line : ConsoleHelpLines())
            std::cout << line << '\n';
        return 0;
    }
    std::string error = parsed.error;
    if (error.empty() && !parsed.formats && (parsed.csv || parsed.json))
        error = parsed.csv ? "--csv needs --formats" : "--json needs --formats";
    if (error.empty() && parsed.csv && parsed.json) error = "--csv and --json exclude each other";
    if (!error.empty()) {
        std::cerr << kProgram << ": " << error << '\n';
        Usage(std::cerr);
        return 2;
    }
    if (!ApplyCommandLine(core, parsed.program)) {
        // Name what was given instead, so a mistyped folder is not taken for
        // an empty command line.
        for (const std::string& argument : parsed.program)
            if (!argument.empty() && argument[0] != '-')
                std::cerr << kProgram << ": " << argument
                          << ": neither a folder nor a PDF or KOMPAS document\n";
        std::cerr << kProgram << ": no files given\n";
        Usage(std::cerr);
        return 2;
    }
    if (parsed.formats) return ShowFormats(core, parsed.csv, parsed.json);

    int code = 1;
    try {
        core.MIStartConvClick();
        code = RunExitCode(core.LastRun());
        window.ReportRun(kProgram, core.LastRun());
        if (code == 1 && core.LastRun().problems.empty())
            std::cerr << kProgram << ": " << window.LastStatus() << '\n';
        if (code == 2) std::cerr << kProgram << ": no files to process\n";
    } catch (const std::exception& error) {
        code = RunExitCode(core.LastRun());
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
// the core takes them as UTF-8. The console shows them in any code page,
// and a file or pipe gets them as UTF-8.
int wmain(int argc, wchar_t** argv) {
    ConsoleText out(std::cout, STD_OUTPUT_HANDLE), err(std::cerr, STD_ERROR_HANDLE);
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
