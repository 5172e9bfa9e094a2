// vqpdf's entry: runs one command and turns its outcome into the exit code,
// 0 done, 1 failed (the error's message on stderr), 2 a malformed command
// line (the usage on stderr). Nothing escapes, whatever the input files hold.
#include <exception>
#include <iostream>

#include "Commands.h"
#include "PlatformStream.h"

namespace {
int Run(const std::vector<std::string>& arguments) {
    try {
        std::cout << RunVqpdf(arguments);
        return 0;
    } catch (const EUsageError& error) {
        std::cerr << "vqpdf: " << error.what() << "\n\n" << kVqpdfUsage;
        return 2;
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
