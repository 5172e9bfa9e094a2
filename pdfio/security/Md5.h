// MD5 message digest. The standard security handler derives its keys with it;
// nothing here relies on it for collision resistance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class TvqMd5 {
public:
    using Digest = std::array<uint8_t, 16>;

    TvqMd5() = default;

    void Update(std::span<const uint8_t> bytes);
    void Update(std::string_view bytes);
    // Ends the message and returns its digest; the object is spent afterwards.
    Digest Final();

    static Digest Of(std::string_view bytes);

private:
    void Transform(const uint8_t* block);

    std::array<uint32_t, 4> state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    uint64_t length_ = 0; // message bytes so far
    std::array<uint8_t, 64> buffer_{};
};
