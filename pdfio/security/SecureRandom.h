// Random bytes for the security handler (initialisation vectors, generated
// owner passwords), taken from the operating system's cryptographic source.
#pragma once

#include <cstddef>
#include <cstdint>

class TvqSecureRandom {
public:
    using Source = void (*)(uint8_t* buffer, size_t count);

    // Fills the buffer from the current source.
    static void Fill(uint8_t* buffer, size_t count);
    // The operating system's source; raises ELeafwright when it is unavailable.
    static void FromSystem(uint8_t* buffer, size_t count);
    // Test seam: replaces the source (nullptr restores the system's) and
    // returns the one it replaced.
    static Source SetSource(Source source);
};
