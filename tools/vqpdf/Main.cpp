// vqpdf's entry: runs one command and turns its outcome into the exit code,
// 0 done, 1 failed (the error's message on stderr, with the object and the
// byte offset where the file is broken when known), 2 a malformed command
// line (the usage on stderr), 3 done, but an input file was damaged: it was
// repaired, or pages its page tree claims were not found (one "vqpdf:
// warning:" line on stderr for each). Nothing escapes, whatever the input
// files hold.
#include <exception>
#include <iostream>

#include "Commands.h"
#include "Leafwright.h"
#include "PlatformStream.h"

namespace {
int Run(const std::vector<std::string>& arguments) {
    try {
        std::vector<std::string> warnings;
        std::cout << RunVqpdf(arguments, warnings);
        for (const std::string& warning : warnings)
            std::cerr << "vqpdf: warning: " << warning << '\n';
        return warnings.empty() ? 0 : 3;
    } catch (const EUsageError& error) {
        std::cerr << "vqpdf: " << error.what() << "\n\n" << kVqpdfUsage;
        return 2;
    } catch (const ELeafwright& error) {
        std::cerr << error.what();
        if (error.ObjectNumber() >= 0) std::cerr << " (object " << error.ObjectNumber() << ')';
        if (error.Offset() >= 0) std::cerr << " (offset " << error.Offset() << ')';
        std::cerr << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    } catch (...) {
        std::cerr << "Unknown error\n";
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
