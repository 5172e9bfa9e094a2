// vellumo-cli: the batch run without a window. The same switches and file
// arguments as the program's command line, and the same core, report through
// a console window: status texts on standard output, one per line.
//
// Exit codes: those of RunExitCode (RunReport.h), 1 when an error ended the
// run, 2 for a usage error or no file to process.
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
#include "ConsoleWindow.h"
#include "PlatformStream.h"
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
        << kProgram << " --help\n";
}

int Run(const std::vector<std::string>& arguments) {
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    ConsoleWindow window(std::cout, std::cerr, StderrIsTerminal());
    const std::unique_ptr<Automation> automation = SystemAutomation();
    BatchCore core(window, *automation, ProgramFolder());

    const ConsoleArguments parsed = ParseConsoleArguments(arguments, core.Options());
    if (parsed.version) {
        std::cout << kProgram << ' ' << kVellumoVersion << '\n';
        return 0;
    }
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
    if (!ApplyCommandLine(core, parsed.program, true)) {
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

    int code = 1;
    try {
        core.MIStartConvClick();
        code = RunExitCode(core.LastRun());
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
