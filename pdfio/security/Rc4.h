// RC4 stream cipher (encryption and decryption are the same operation).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class TvqRc4 {
public:
    // Raises ExInvalidKeyLen for keys shorter than 1 or longer than 256 bytes.
    explicit TvqRc4(std::span<const uint8_t> key);
    explicit TvqRc4(std::string_view key);

    // XORs the key stream into the bytes, continuing where the last call ended.
    void Process(uint8_t* data, size_t length);

    // The bytes encrypted (or decrypted) under a fresh key schedule.
    static std::string Apply(std::string_view key, std::string_view bytes);

private:
    std::array<uint8_t, 256> s_;
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};
