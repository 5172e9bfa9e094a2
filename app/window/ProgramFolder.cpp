/*
 * Asks the system for the path of the running executable and returns its parent folder.
 */
#include "ProgramFolder.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

std::filesystem::path ProgramFolder() {
#ifdef _WIN32
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        // A result that fills the buffer means the path was cut, so the buffer doubles and the
        // call repeats.
        if (n < self.size()) return std::filesystem::path(self.substr(0, n)).parent_path();
        self.resize(self.size() * 2);
    }
#else
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
#endif
}
