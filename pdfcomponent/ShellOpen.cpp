#include "ShellOpen.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>

#include "PlatformStream.h"

#ifdef _WIN32
void ShellOpenFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(PathOfText(path), error);
    if (error) return;
    ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
#else
void ShellOpenFile(const std::string& path) {
    // An absolute path never starts with "-", so the opener cannot take it
    // for an option. Everything the child needs is made before the fork.
    std::error_code error;
    std::string argument = TextOfPath(std::filesystem::absolute(PathOfText(path), error));
    if (error) return;
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};
    const pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        // The opener runs in a grandchild: the child ends at once, so the
        // opener is adopted by init and never waited for or left a zombie.
        if (::fork() == 0) {
            ::execvp(program, argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}
#endif
