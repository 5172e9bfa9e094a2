/*
 * Computes SHA-256, SHA-384 and SHA-512 over data that may arrive in pieces. Both classes pass
 * their buffer, byte count and a lambda around their own Transform to the shared templates: Absorb
 * cuts the input into blocks and keeps the remainder, Finish pads and processes the last one or
 * two blocks. Final then writes the state words out big-endian. The byte count modulo the block
 * size is the only record of how full the buffer is, so the two must change together. Final ends
 * the message and does not reset the state.
 */
#include "Sha2.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::array<uint32_t, 64> kRound256 = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<uint64_t, 80> kRound512 = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc,
    0x3956c25bf348b538, 0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118,
    0xd807aa98a3030242, 0x12835b0145706fbe, 0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2,
    0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235, 0xc19bf174cf692694,
    0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5,
    0x983e5152ee66dfab, 0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4,
    0xc6e00bf33da88fc2, 0xd5a79147930aa725, 0x06ca6351e003826f, 0x142929670a0e6e70,
    0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed, 0x53380d139d95b3df,
    0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30,
    0xd192e819d6ef5218, 0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8,
    0x19a4c116b8d2d0c8, 0x1e376c085141ab53, 0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8,
    0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373, 0x682e6ff3d6b2b8a3,
    0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b,
    0xca273eceea26619c, 0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178,
    0x06f067aa72176fba, 0x0a637dc5a2c898a6, 0x113f9804bef90dae, 0x1b710b35131c471b,
    0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc, 0x431d67c49c100d4c,
    0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

constexpr std::array<uint64_t, 8> kInitial512 = {
    0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
    0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr std::array<uint64_t, 8> kInitial384 = {
    0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
    0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

// The first byte ends up in the highest position, whatever the host's byte order.
template <typename Word> Word LoadBig(const uint8_t* p) {
    Word w = 0;
    for (size_t i = 0; i < sizeof(Word); ++i)
        w = Word(w << 8) | p[i];
    return w;
}

// For a 32-bit word the shifts run 24, 16, 8, 0, so p[0] receives the top byte.
template <typename Word> void StoreBig(Word w, uint8_t* p) {
    for (size_t i = 0; i < sizeof(Word); ++i)
        p[i] = uint8_t(w >> (8 * (sizeof(Word) - 1 - i)));
}

// The shared Merkle-Damgard frame: buffer bytes into blocks, and at the end
// append 0x80, zeros and the bit length, big-endian.
template <size_t BlockSize, typename Transform>
void Absorb(std::span<const uint8_t> bytes, std::array<uint8_t, BlockSize>& buffer,
            uint64_t& length, Transform transform) {
    // An empty span (an empty password) may carry no pointer at all.
    if (bytes.empty()) return;
    // Must be read before length grows, since it is the fill level left by earlier calls.
    size_t used = size_t(length % BlockSize);
    length += bytes.size();
    size_t at = 0;
    if (used) {
        const size_t n = std::min(BlockSize - used, bytes.size());
        std::memcpy(buffer.data() + used, bytes.data(), n);
        at = n;
        // The block is not full yet, and all the input has been taken.
        if (used + n < BlockSize) return;
        transform(buffer.data());
    }
    for (; at + BlockSize <= bytes.size(); at += BlockSize)
        transform(bytes.data() + at);
    // The buffer counts as empty here, so the remainder, at most BlockSize - 1 bytes, goes to its
    // start. It is the part the next call or Finish picks up.
    std::memcpy(buffer.data(), bytes.data() + at, bytes.size() - at);
}

// Relies on Absorb leaving fewer than BlockSize bytes in the buffer, so there is room for the 0x80
// byte. The length comes by value and still counts message bytes only.
template <size_t BlockSize, typename Transform>
void Finish(std::array<uint8_t, BlockSize>& buffer, uint64_t length, Transform transform) {
    // The length field is 8 bytes for SHA-256 and 16 for SHA-512, whose high
    // half stays zero for any message held in memory.
    constexpr size_t kLengthField = BlockSize / 8;
    size_t used = size_t(length % BlockSize);
    buffer[used++] = 0x80;
    // No room left for the length field, so it moves to a block of its own. With 64-byte blocks
    // the limit is 56: 55 message bytes plus 0x80 still fit in one block, 56 need a second.
    if (used > BlockSize - kLengthField) {
        std::memset(buffer.data() + used, 0, BlockSize - used);
        transform(buffer.data());
        used = 0;
    }
    std::memset(buffer.data() + used, 0, BlockSize - used);
    // Fills the last 8 bytes. For 128-byte blocks the field's upper 8 bytes are the zeros just
    // written.
    StoreBig<uint64_t>(length * 8, buffer.data() + BlockSize - 8);
    transform(buffer.data());
}

} // namespace

void TvqSha256::Transform(const uint8_t* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBig<uint32_t>(block + 4 * i);
    // Stretches the 16 message words to 64. Each new word needs the ones 2, 7, 15 and 16 places
    // back, so they must be built in ascending order.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = std::rotr(w[i - 15], 7) ^ std::rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = std::rotr(w[i - 2], 17) ^ std::rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    // The steps work on a copy, because the old state is added back at the end.
    auto s = state_;
    for (int i = 0; i < 64; ++i) {
        const uint32_t e = s[4], a = s[0];
        // The second term picks bits: where e has a 1 it takes the bit of s[5], where it has a 0
        // that of s[6].
        const uint32_t t1 = s[7] + (std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25)) +
                            ((e & s[5]) ^ (~e & s[6])) + kRound256[i] + w[i];
        // The second term is a majority vote: a bit is set when at least two of a, s[1] and s[2]
        // have it.
        const uint32_t t2 = (std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22)) +
                            ((a & s[1]) ^ (a & s[2]) ^ (s[1] & s[2]));
        // Moves the eight words down one place; only places 0 and 4 get newly computed values. The
        // right side is complete before the assignment, so it reads the old s throughout.
        s = {t1 + t2, a, s[1], s[2], s[3] + t1, e, s[5], s[6]};
    }
    for (int i = 0; i < 8; ++i)
        state_[i] += s[i];
}

// The lambda is created inside the class, which lets the free template reach the private
// Transform.
void TvqSha256::Update(std::span<const uint8_t> bytes) {
    Absorb(bytes, buffer_, length_, [this](const uint8_t* block) { Transform(block); });
}

void TvqSha256::Update(std::string_view bytes) {
    // A string_view cannot be built from a uint8_t pointer, so the braces select the span overload
    // and the call does not recurse.
    Update({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

TvqSha256::Digest TvqSha256::Final() {
    Finish(buffer_, length_, [this](const uint8_t* block) { Transform(block); });
    Digest digest;
    for (int i = 0; i < 8; ++i)
        StoreBig(state_[i], digest.data() + 4 * i);
    return digest;
}

TvqSha256::Digest TvqSha256::Of(std::string_view bytes) {
    TvqSha256 sha;
    sha.Update(bytes);
    return sha.Final();
}

// The flag picks the starting state here and the digest length in Final; the block processing is
// the same for both variants.
TvqSha512::TvqSha512(bool sha384) : sha384_(sha384), state_(sha384 ? kInitial384 : kInitial512) {}

// Follows TvqSha256::Transform with 64-bit words, 80 steps and other rotation and shift counts.
void TvqSha512::Transform(const uint8_t* block) {
    uint64_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBig<uint64_t>(block + 8 * i);
    for (int i = 16; i < 80; ++i) {
        const uint64_t s0 = std::rotr(w[i - 15], 1) ^ std::rotr(w[i - 15], 8) ^ (w[i - 15] >> 7);
        const uint64_t s1 = std::rotr(w[i - 2], 19) ^ std::rotr(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    auto s = state_;
    for (int i = 0; i < 80; ++i) {
        const uint64_t e = s[4], a = s[0];
        const uint64_t t1 = s[7] + (std::rotr(e, 14) ^ std::rotr(e, 18) ^ std::rotr(e, 41)) +
                            ((e & s[5]) ^ (~e & s[6])) + kRound512[i] + w[i];
        const uint64_t t2 = (std::rotr(a, 28) ^ std::rotr(a, 34) ^ std::rotr(a, 39)) +
                            ((a & s[1]) ^ (a & s[2]) ^ (s[1] & s[2]));
        s = {t1 + t2, a, s[1], s[2], s[3] + t1, e, s[5], s[6]};
    }
    for (int i = 0; i < 8; ++i)
        state_[i] += s[i];
}

void TvqSha512::Update(std::span<const uint8_t> bytes) {
    Absorb(bytes, buffer_, length_, [this](const uint8_t* block) { Transform(block); });
}

void TvqSha512::Update(std::string_view bytes) {
    Update({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string TvqSha512::Final() {
    Finish(buffer_, length_, [this](const uint8_t* block) { Transform(block); });
    // Room for all eight words is needed even for SHA-384, because the loop writes 64 bytes before
    // the cut to 48.
    std::string digest(64, '\0');
    for (int i = 0; i < 8; ++i)
        StoreBig(state_[i], reinterpret_cast<uint8_t*>(digest.data()) + 8 * i);
    if (sha384_) digest.resize(48);
    return digest;
}

std::string TvqSha512::Of(std::string_view bytes, bool sha384) {
    TvqSha512 sha(sha384);
    sha.Update(bytes);
    return sha.Final();
}
