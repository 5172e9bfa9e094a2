/*
 * Fills buffers with random bytes from a replaceable source. Fill forwards to one process-wide
 * function pointer, which starts at the operating system's generator and which SetSource
 * exchanges. The system source either fills the whole buffer or throws.
 */
#include "SecureRandom.h"

#include <cerrno>
#include <cstdio>

#include "Leafwright.h"

#ifdef _WIN32
#include <windows.h>
#include <bcrypt.h>
#else
#include <sys/random.h>
#endif

namespace {
TvqSecureRandom::Source currentSource = &TvqSecureRandom::FromSystem;
} // namespace

void TvqSecureRandom::Fill(uint8_t* buffer, size_t count) { currentSource(buffer, count); }

TvqSecureRandom::Source TvqSecureRandom::SetSource(Source source) {
    const Source previous = currentSource;
    // A null source selects the system generator again, so Fill has a function to call after any
    // exchange.
    currentSource = source ? source : &TvqSecureRandom::FromSystem;
    return previous;
}

#ifdef _WIN32
void TvqSecureRandom::FromSystem(uint8_t* buffer, size_t count) {
    if (BCryptGenRandom(nullptr, buffer, static_cast<ULONG>(count),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
        throw ELeafwright("No secure random source");
}
#else
void TvqSecureRandom::FromSystem(uint8_t* buffer, size_t count) {
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked for, so each round continues at done.
    while (done < count) {
        const ssize_t n = getrandom(buffer + done, count - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break; // no getrandom (old kernel or sandbox): fall back to the device
        }
    }
    if (done == count) return;
    if (FILE* device = std::fopen("/dev/urandom", "rb")) {
        // The device supplies just the bytes still missing; those from getrandom are kept.
        done += std::fread(buffer + done, 1, count - done, device);
        std::fclose(device);
    }
    if (done != count) throw ELeafwright("No secure random source");
}
#endif
