// vqpdf's entry: runs one command and turns its outcome into the exit code,
// 0 done, 1 failed (one line on stderr: the file the error is about, the
// error's message, and the object and the byte offset where the file is
// broken when known), 2 a malformed command
// line (the usage on stderr), 3 done, but an input file was damaged: it was
// repaired, or pages its page tree claims were not found (one "vqpdf:
// warning:" line on stderr for each). Nothing escapes, whatever the input
// files hold.
#include <exception>
#include <iostream>

#include "Commands.h"
#include "Leafwright.h"
#include "PDFExceptions.h"
#include "PlatformStream.h"
#include "TemporaryFile.h"

namespace {
// The start of an error's line: the program and the file it is about.
std::ostream& ErrorAbout(const std::string& file) {
    std::cerr << "vqpdf: ";
    if (!file.empty()) std::cerr << file << ": ";
    return std::cerr;
}

int Run(const std::vector<std::string>& arguments) {
    // Ctrl+C, TERM and HUP leave no half-written hidden file behind.
    RemoveTemporariesOnSignals();
    VqpdfReport report;
    try {
        std::cout << RunVqpdf(arguments, report);
        for (const std::string& warning : report.warnings)
            std::cerr << "vqpdf: warning: " << warning << '\n';
        return report.warnings.empty() ? 0 : 3;
    } catch (const EUsageError& error) {
        std::cerr << "vqpdf: " << error.what() << "\n\n" << kVqpdfUsage;
        return 2;
    } catch (const ELeafwright& error) {
        ErrorAbout(report.file) << error.what();
        if (error.ObjectNumber() >= 0) std::cerr << " (object " << error.ObjectNumber() << ')';
        if (error.Offset() >= 0) std::cerr << " (offset " << error.Offset() << ')';
        std::cerr << '\n';
        return 1;
    } catch (const EFileOpenError& error) {
        // An output that could not be created names itself.
        ErrorAbout(error.FileName().empty() ? report.file : error.FileName()) << error.what();
        if (error.Cause()) std::cerr << " (" << error.Cause().message() << ')';
        std::cerr << '\n';
        return 1;
    } catch (const std::exception& error) {
        ErrorAbout(report.file) << error.what() << '\n';
        return 1;
    } catch (...) {
        ErrorAbout(report.file) << "Unknown error\n";
        return 1;
    }
}
} // namespace

#ifdef _WIN32
// The command line arrives as UTF-16, so names outside the code page survive;
// the library takes them as UTF-8.
int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(TextOfPath(argv[i]));
    return Run(arguments);
}
#else
int main(int argc, char* argv[]) {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
