// SHA-256, SHA-384 and SHA-512 message digests. The AES-256 security handler
// derives its keys with them; revision 6 runs all three in its hash rounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TvqSha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view bytes);
    // Ends the message and returns its digest; the object is spent afterwards.
    Digest Final();

    static Digest Of(std::string_view bytes);

private:
    void Transform(const uint8_t* block);

    std::array<uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint64_t length_ = 0; // message bytes so far
    std::array<uint8_t, 64> buffer_{};
};

// SHA-512, or SHA-384 (other initial values, digest cut to 48 bytes).
class TvqSha512 {
public:
    explicit TvqSha512(bool sha384 = false);

    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view bytes);
    // Ends the message; 64 bytes, or 48 for SHA-384. The object is spent afterwards.
    std::string Final();

    static std::string Of(std::string_view bytes, bool sha384 = false);

private:
    void Transform(const uint8_t* block);

    bool sha384_;
    std::array<uint64_t, 8> state_;
    uint64_t length_ = 0; // message bytes so far
    std::array<uint8_t, 128> buffer_{};
};
