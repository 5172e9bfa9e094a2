// AES block cipher with 128-bit keys, and cipher-block chaining over whole
// blocks. Table-driven, since streams of many megabytes pass through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class TvqAes {
public:
    static constexpr size_t kBlockSize = 16;
    using Block = std::array<uint8_t, kBlockSize>;

    explicit TvqAes(std::span<const uint8_t, 16> key);

    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

    // Chaining over length bytes in place (a multiple of the block size).
    // chain holds the vector on entry and the last ciphertext block on return,
    // so consecutive calls continue one chain.
    void EncryptCbc(uint8_t* data, size_t length, Block& chain) const;
    void DecryptCbc(uint8_t* data, size_t length, Block& chain) const;

private:
    static constexpr int kRounds = 10;
    std::array<uint32_t, 4 * (kRounds + 1)> encryptKeys_;
    // Round keys of the equivalent inverse cipher, last round first.
    std::array<uint32_t, 4 * (kRounds + 1)> decryptKeys_;
};
