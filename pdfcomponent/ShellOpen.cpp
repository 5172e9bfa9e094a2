#include "ShellOpen.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

void ShellOpenFile(const std::string& path) {
    // An absolute path never starts with "-", so the opener cannot take it
    // for an option. Everything the child needs is made before the fork.
    std::error_code error;
    std::string argument = std::filesystem::absolute(path, error).string();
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
