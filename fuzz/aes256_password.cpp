// Arbitrary bytes through the AES-256 password check: the input is cut into
// /O, /U, /OE, /UE, /Perms, /P and a password of any length and encoding,
// and checked under revisions 5 and 6.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CryptStream.h"
#include "Leafwright.h"

namespace {

std::string_view Take(std::string_view& input, size_t count) {
    const std::string_view part = input.substr(0, count);
    input.remove_prefix(part.size());
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty()) return 0;
    const uint8_t lengths = uint8_t(input.front());
    input.remove_prefix(1);
    TvqEncryptionSettings read;
    read.Level = elAES_256Bit;
    read.Algorithm = cryptAES256;
    read.Revision = (lengths & 1) ? 6 : 5;
    read.EncryptMetadata = lengths & 2;
    // Short values are as possible in a broken file as whole ones.
    const size_t valueLength = (lengths & 4) ? 48 : (lengths >> 3);
    read.Aes256.Owner = Take(input, valueLength);
    read.Aes256.User = Take(input, valueLength);
    read.Aes256.OwnerKey = Take(input, 32);
    read.Aes256.UserKey = Take(input, 32);
    read.Aes256.Perms = Take(input, 16);
    const std::string_view p = Take(input, 4);
    for (size_t i = 0; i < p.size(); ++i)
        read.PermissionBits |= int32_t(uint32_t(uint8_t(p[i])) << (8 * i));
    try {
        TvqCryptStream crypt(std::string_view("0123456789abcdef0123456789abcdef"), 0, 1, read);
        TvqEncryptionSettings filled;
        if (crypt.Configure(filled, input)) {
            uint8_t buffer[64];
            crypt.ReadBytes(buffer, sizeof buffer);
        }
    } catch (const ELeafwright&) {
    }
    return 0;
}
