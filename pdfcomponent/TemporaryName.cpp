/*
 * Probes names built from the process id and a counter until one is unused, without creating the
 * file.
 */
#include "TemporaryName.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "PlatformStream.h"

namespace fs = std::filesystem;

fs::path TemporaryBeside(const fs::path& target) {
    // Atomic, so concurrent calls draw different numbers.
    static std::atomic<unsigned> counter{0};
    const std::string stem = ".vq" + std::to_string(::getpid());
    std::error_code error;
    for (;;) {
        fs::path candidate =
            target.parent_path() / PathOfText(stem + "-" + std::to_string(counter++) + ".tmp");
        // A failed check counts as free, so an error ends the loop.
        if (!fs::exists(candidate, error)) return candidate;
    }
}
