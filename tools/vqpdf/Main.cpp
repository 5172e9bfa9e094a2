// vqpdf's entry: runs one command and turns its outcome into the exit code,
// 0 done, 1 failed (the error's message on stderr), 2 a malformed command
// line (the usage on stderr). Nothing escapes, whatever the input files hold.
#include <exception>
#include <iostream>

#include "Commands.h"

int main(int argc, char* argv[]) {
    try {
        std::cout << RunVqpdf(std::vector<std::string>(argv + 1, argv + argc));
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
