// rand_s, the system's cryptographic generator on Windows, needs its switch
// before any runtime header.
#ifdef _WIN32
#define _CRT_RAND_S
#include <stdlib.h>
#else
#include <sys/random.h>
#endif

#include "SecureRandom.h"

#include <cerrno>
#include <cstdio>

#include "Leafwright.h"

namespace {
// Shared by all Fill calls in the process. SetSource replaces a null with the system source, so
// Fill can call through it unchecked.
TvqSecureRandom::Source currentSource = &TvqSecureRandom::FromSystem;
} // namespace

void TvqSecureRandom::Fill(uint8_t* buffer, size_t count) {
    currentSource(buffer, count);
}

TvqSecureRandom::Source TvqSecureRandom::SetSource(Source source) {
    const Source previous = currentSource;
    currentSource = source ? source : &TvqSecureRandom::FromSystem;
    return previous;
}

#ifdef _WIN32
void TvqSecureRandom::FromSystem(uint8_t* buffer, size_t count) {
    for (size_t done = 0; done < count;) {
        unsigned int value;
        if (rand_s(&value) != 0) throw ELeafwright("No secure random source", FailureKind::fkFault);
        // One value yields up to four bytes; for count 6 the second value supplies only two.
        for (int i = 0; i < 4 && done < count; ++i)
            buffer[done++] = uint8_t(value >> (8 * i));
    }
}
#else
void TvqSecureRandom::FromSystem(uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // getrandom may deliver fewer bytes than asked for, so each turn requests just the rest.
        const ssize_t n = getrandom(buffer + done, count - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            // A signal interrupted the call before it delivered anything; ask again.
            continue;
        } else {
            break; // no getrandom (old kernel or sandbox): fall back to the device
        }
    }
    if (done == count) return;
    if (FILE* device = std::fopen("/dev/urandom", "rb")) {
        // Keeps the bytes getrandom already delivered and reads only what is missing.
        done += std::fread(buffer + done, 1, count - done, device);
        std::fclose(device);
    }
    // Catches a failed open as well as a short read, so a partly filled buffer is not passed off
    // as random.
    if (done != count) throw ELeafwright("No secure random source", FailureKind::fkFault);
}
#endif
