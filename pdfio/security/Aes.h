// AES block cipher with 128-, 192- and 256-bit keys, and cipher-block
// chaining over whole blocks. Table-driven, since streams of many megabytes pass through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class TvqAes {
public:
    static constexpr size_t kBlockSize = 16;
    using Block = std::array<uint8_t, kBlockSize>;

    // key: 16, 24 or 32 bytes; raises ExInvalidKeyLen for any other length.
    explicit TvqAes(std::span<const uint8_t> key);
    explicit TvqAes(std::string_view key);

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    // Chaining over length bytes in place (a multiple of the block size).
    // chain holds the vector on entry and the last ciphertext block on return,
    // so consecutive calls continue one chain.
    void EncryptCbc(uint8_t* data, size_t length, Block& chain) const;
    void DecryptCbc(uint8_t* data, size_t length, Block& chain) const;

private:
    static constexpr int kMaxRounds = 14;
    int rounds_; // 10, 12 or 14 by key size
    std::array<uint32_t, 4 * (kMaxRounds + 1)> encryptKeys_{};
    // Round keys of the equivalent inverse cipher, last round first.
    std::array<uint32_t, 4 * (kMaxRounds + 1)> decryptKeys_{};
};
