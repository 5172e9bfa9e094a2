/*
 * AES for keys of 16, 24 and 32 bytes, with CBC chaining on top. The lookup tables are computed at
 * compile time; the constructor expands the key into one set of round keys for encryption and a
 * reversed set for decryption. The block methods then run table rounds over four big-endian column
 * words, and the CBC methods call them block by block on the caller's buffer. After construction
 * the object is only read, and the chaining state belongs to the caller. Padding is not handled
 * here.
 */
#include "Aes.h"

#include <bit>
#include <cstring>

#include "Leafwright.h"

namespace {

// Doubles in GF(2^8): a bit shifted out at the top is folded back as 0x1b. 0x57 gives 0xae, and
// 0xae gives 0x47.
constexpr uint8_t Times2(uint8_t x) {
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Adds up the doublings of a that the bits of b select, with XOR as addition: 0x57 times 3 is 0x57
// ^ 0xae = 0xf9.
constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (; b; b >>= 1, a = Times2(a))
        if (b & 1) product ^= a;
    return product;
}

// The substitution box: the multiplicative inverse in GF(2^8) followed by the
// affine map; built once at compile time instead of typed in.
struct Tables {
    std::array<uint8_t, 256> sbox{};
    std::array<uint8_t, 256> inverseSbox{};
    std::array<uint32_t, 256> encrypt{}; // one column of SubBytes+MixColumns
    std::array<uint32_t, 256> decrypt{}; // one column of InvSubBytes+InvMixColumns

    constexpr Tables() {
        // Powers of the generator 3 give the inverse as 3^(255 - log x).
        std::array<uint8_t, 255> power{};
        std::array<uint8_t, 256> log{};
        uint8_t p = 1;
        for (int i = 0; i < 255; ++i, p = Multiply(p, 3)) {
            power[i] = p;
            log[p] = uint8_t(i);
        }
        for (int x = 0; x < 256; ++x) {
            // Zero has no inverse and stands for itself. The remainder matters for x = 1, whose
            // log is 0: index 255 would lie past the last power, while index 0 gives 1.
            const uint8_t inverse = x ? power[(255 - log[x]) % 255] : 0;
            uint8_t s = inverse;
            // XORs the inverse with its rotations by 1 to 4 bits. For x = 1 this gives 0x1f, and
            // with 0x63 the entry 0x7c.
            for (int r = 1; r < 5; ++r)
                s ^= uint8_t((inverse << r) | (inverse >> (8 - r)));
            s ^= 0x63;
            sbox[x] = s;
            inverseSbox[s] = uint8_t(x);
        }
        // A loop of its own, because inverseSbox is filled in the order of s and is complete only
        // after the loop above.
        for (int x = 0; x < 256; ++x) {
            const uint8_t s = sbox[x], v = inverseSbox[x];
            // The factors 2, 1, 1, 3 run from the top byte down. The other matrix columns are
            // rotations of this one, so a single table serves all four rows. For x = 0, s is 0x63
            // and the entry 0xc66363a5.
            encrypt[x] = uint32_t(Multiply(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 |
                         Multiply(s, 3);
            decrypt[x] = uint32_t(Multiply(v, 14)) << 24 | uint32_t(Multiply(v, 9)) << 16 |
                         uint32_t(Multiply(v, 13)) << 8 | Multiply(v, 11);
        }
    }
};

constexpr Tables kTables;

uint32_t LoadBig(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void StoreBig(uint32_t w, uint8_t* p) {
    p[0] = uint8_t(w >> 24);
    p[1] = uint8_t(w >> 16);
    p[2] = uint8_t(w >> 8);
    p[3] = uint8_t(w);
}

uint8_t Byte(uint32_t w, int index) {
    return uint8_t(w >> (24 - 8 * index));
}

// Makes one output column of a middle round. The row shift lies in the choice of arguments: row 0
// comes from a, row 1 from b, and so on.
uint32_t Te(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return kTables.encrypt[Byte(a, 0)] ^ std::rotr(kTables.encrypt[Byte(b, 1)], 8) ^
           std::rotr(kTables.encrypt[Byte(c, 2)], 16) ^ std::rotr(kTables.encrypt[Byte(d, 3)], 24);
}

uint32_t Td(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return kTables.decrypt[Byte(a, 0)] ^ std::rotr(kTables.decrypt[Byte(b, 1)], 8) ^
           std::rotr(kTables.decrypt[Byte(c, 2)], 16) ^ std::rotr(kTables.decrypt[Byte(d, 3)], 24);
}

// Substitutes bytes without mixing columns, as the final round requires. Given the same word four
// times, it substitutes each byte in place, which the key expansion uses.
uint32_t LastRound(const std::array<uint8_t, 256>& box, uint32_t a, uint32_t b, uint32_t c,
                   uint32_t d) {
    return uint32_t(box[Byte(a, 0)]) << 24 | uint32_t(box[Byte(b, 1)]) << 16 |
           uint32_t(box[Byte(c, 2)]) << 8 | box[Byte(d, 3)];
}

} // namespace

TvqAes::TvqAes(std::string_view key)
    : TvqAes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size())) {}

TvqAes::TvqAes(std::span<const uint8_t> key) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32) throw ExInvalidKeyLen();
    const int words = int(key.size() / 4);
    // Key lengths of 4, 6 and 8 words give 10, 12 and 14 rounds.
    rounds_ = words + 6;
    uint32_t* w = encryptKeys_.data();
    for (int i = 0; i < words; ++i)
        w[i] = LoadBig(key.data() + 4 * i);
    uint8_t roundConstant = 1;
    // One round key of four words for the start and one per round: 44, 52 or 60 words.
    for (int i = words; i < 4 * (rounds_ + 1); ++i) {
        uint32_t t = w[i - 1];
        if (i % words == 0) {
            t = LastRound(kTables.sbox, t, t, t, t);
            // Rotating after the substitution equals rotating before it, since each byte is
            // substituted by itself. The constant doubles from 1 to 0x80 and then wraps to 0x1b
            // and 0x36, which a 16-byte key reaches.
            t = std::rotl(t, 8) ^ uint32_t(roundConstant) << 24;
            roundConstant = Times2(roundConstant);
        } else if (words > 6 && i % words == 4) {
            t = LastRound(kTables.sbox, t, t, t, t);
        }
        w[i] = w[i - words] ^ t;
    }
    // The inverse cipher runs the rounds backwards with InvMixColumns applied
    // to the middle round keys; Td of an S-box value is exactly that column map.
    for (int round = 0; round <= rounds_; ++round)
        for (int i = 0; i < 4; ++i) {
            // Rounds are reversed but the words within a round keep their order: with 10 rounds,
            // round 0 takes words 40 to 43.
            const uint32_t k = encryptKeys_[4 * (rounds_ - round) + i];
            decryptKeys_[4 * round + i] =
                (round == 0 || round == rounds_)
                    ? k
                    : Td(uint32_t(kTables.sbox[Byte(k, 0)]) << 24,
                         uint32_t(kTables.sbox[Byte(k, 1)]) << 16,
                         uint32_t(kTables.sbox[Byte(k, 2)]) << 8, kTables.sbox[Byte(k, 3)]);
        }
}

// The input is loaded completely before the first store, so in and out may be the same block, as
// EncryptCbc relies on.
void TvqAes::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    const uint32_t* rk = encryptKeys_.data();
    uint32_t s0 = LoadBig(in) ^ rk[0], s1 = LoadBig(in + 4) ^ rk[1], s2 = LoadBig(in + 8) ^ rk[2],
             s3 = LoadBig(in + 12) ^ rk[3];
    for (int round = 1; round < rounds_; ++round) {
        rk += 4;
        // Each new column needs all four old ones, so the results wait in t0 to t3.
        const uint32_t t0 = Te(s0, s1, s2, s3) ^ rk[0], t1 = Te(s1, s2, s3, s0) ^ rk[1],
                       t2 = Te(s2, s3, s0, s1) ^ rk[2], t3 = Te(s3, s0, s1, s2) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    StoreBig(LastRound(kTables.sbox, s0, s1, s2, s3) ^ rk[0], out);
    StoreBig(LastRound(kTables.sbox, s1, s2, s3, s0) ^ rk[1], out + 4);
    StoreBig(LastRound(kTables.sbox, s2, s3, s0, s1) ^ rk[2], out + 8);
    StoreBig(LastRound(kTables.sbox, s3, s0, s1, s2) ^ rk[3], out + 12);
}

void TvqAes::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    const uint32_t* rk = decryptKeys_.data();
    uint32_t s0 = LoadBig(in) ^ rk[0], s1 = LoadBig(in + 4) ^ rk[1], s2 = LoadBig(in + 8) ^ rk[2],
             s3 = LoadBig(in + 12) ^ rk[3];
    for (int round = 1; round < rounds_; ++round) {
        rk += 4;
        // The columns are taken in the opposite direction to encryption, which undoes its row
        // shift.
        const uint32_t t0 = Td(s0, s3, s2, s1) ^ rk[0], t1 = Td(s1, s0, s3, s2) ^ rk[1],
                       t2 = Td(s2, s1, s0, s3) ^ rk[2], t3 = Td(s3, s2, s1, s0) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    StoreBig(LastRound(kTables.inverseSbox, s0, s3, s2, s1) ^ rk[0], out);
    StoreBig(LastRound(kTables.inverseSbox, s1, s0, s3, s2) ^ rk[1], out + 4);
    StoreBig(LastRound(kTables.inverseSbox, s2, s1, s0, s3) ^ rk[2], out + 8);
    StoreBig(LastRound(kTables.inverseSbox, s3, s2, s1, s0) ^ rk[3], out + 12);
}

// The chain must hold the initialisation vector at first and ends as the last cipher block, so a
// message may be split over calls at block boundaries. Bytes after the last full block stay as
// they are: of 40 bytes, 32 are encrypted.
void TvqAes::EncryptCbc(uint8_t* data, size_t length, Block& chain) const {
    for (size_t at = 0; at + kBlockSize <= length; at += kBlockSize) {
        for (size_t i = 0; i < kBlockSize; ++i)
            chain[i] ^= data[at + i];
        EncryptBlock(chain.data(), chain.data());
        std::memcpy(data + at, chain.data(), kBlockSize);
    }
}

void TvqAes::DecryptCbc(uint8_t* data, size_t length, Block& chain) const {
    Block cipher, plain;
    for (size_t at = 0; at + kBlockSize <= length; at += kBlockSize) {
        // The cipher block is saved because the plain text overwrites it in data, and the next
        // block still needs it as its chain.
        std::memcpy(cipher.data(), data + at, kBlockSize);
        DecryptBlock(cipher.data(), plain.data());
        for (size_t i = 0; i < kBlockSize; ++i)
            data[at + i] = plain[i] ^ chain[i];
        chain = cipher;
    }
}
