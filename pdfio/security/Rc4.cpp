/*
 * Generates the RC4 key stream: the constructor shuffles a 256-entry permutation under the key,
 * and Process keeps shuffling it while XORing one derived byte into each data byte.
 */
#include "Rc4.h"

#include <utility>

#include "Leafwright.h"

TvqRc4::TvqRc4(std::span<const uint8_t> key) {
    if (key.empty() || key.size() > 256) throw ExInvalidKeyLen();
    for (int k = 0; k < 256; ++k)
        s_[k] = uint8_t(k);
    uint8_t j = 0;
    for (size_t k = 0; k < 256; ++k) {
        // A short key repeats: with 5 bytes, step 7 uses key[2]. The cast wraps j modulo 256,
        // keeping it inside s_.
        j = uint8_t(j + s_[k] + key[k % key.size()]);
        std::swap(s_[k], s_[j]);
    }
}

TvqRc4::TvqRc4(std::string_view key)
    : TvqRc4(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size())) {}

void TvqRc4::Process(uint8_t* data, size_t length) {
    uint8_t i = i_, j = j_;
    for (size_t k = 0; k < length; ++k) {
        i = uint8_t(i + 1);
        j = uint8_t(j + s_[i]);
        std::swap(s_[i], s_[j]);
        data[k] ^= s_[uint8_t(s_[i] + s_[j])];
    }
    i_ = i;
    j_ = j;
}

std::string TvqRc4::Apply(std::string_view key, std::string_view bytes) {
    std::string out(bytes);
    TvqRc4(key).Process(reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}
