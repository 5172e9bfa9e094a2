/*
 * Derives and checks the keys and password values of the PDF standard security handler. The older
 * revisions work with MD5 and RC4: PadPassword feeds OwnerValue and FileKey, and the file key in
 * turn feeds UserValue, which verifies the password, and ObjectKey. Revisions 5 and 6 instead wrap
 * a random file key under salted password hashes; UserFileKey and OwnerFileKey check a password
 * and unwrap the key, PermsMatch compares the permissions with their encrypted copy, and
 * MakeAes256Values creates the whole set for saving. A password that fails in the AES-256 branch
 * yields an empty key.
 */
#include "StandardSecurity.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "Aes.h"
#include "Md5.h"
#include "PasswordText.h"
#include "Rc4.h"
#include "SecureRandom.h"
#include "Sha2.h"

namespace TvqStandardSecurity {

namespace {

// The view borrows the storage of its argument; a temporary may be passed only if the view is used
// up within the same expression, as in FileKey.
std::string_view View(const auto& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Revision 3 and later hash the digest 50 more times, each time over its
// first length bytes.
TvqMd5::Digest Rehash(TvqMd5::Digest digest, int revision, size_t length) {
    if (revision >= 3)
        for (int i = 0; i < 50; ++i)
            digest = TvqMd5::Of(View(digest).substr(0, length));
    return digest;
}

// Revision 3 and later run RC4 20 times, the key XORed with the pass number:
// 0 to 19 to encrypt, 19 down to 0 to decrypt. Revision 2 runs it once.
void Rc4Passes(std::string_view key, Bytes32& data, int revision, bool encrypt) {
    if (revision < 3) {
        TvqRc4(key).Process(data.data(), data.size());
        return;
    }
    std::string passKey(key);
    for (int pass = 0; pass < 20; ++pass) {
        const int i = encrypt ? pass : 19 - pass;
        // Starts from the original key in each pass, so the XORs do not pile up; pass number 0
        // uses the key as it is.
        for (size_t k = 0; k < key.size(); ++k)
            passKey[k] = char(uint8_t(key[k]) ^ i);
        TvqRc4(passKey).Process(data.data(), data.size());
    }
}

} // namespace

// In bytes: 40, 256 or, for the remaining levels, 128 bits.
size_t KeyLength(TvqPDFEncryptionLevel level) {
    return level == elRC4_40Bit ? 5 : level == elAES_256Bit ? 32 : 16;
}

int RevisionOfLevel(TvqPDFEncryptionLevel level) {
    return level == elRC4_40Bit ? 2 : level == elAES_256Bit ? 6 : 3;
}

// Starts with the grantable bits clear and the reserved upper bits set, then adds what is allowed.
// Revision 3 with only print and copy gives 0xFFFFF0C0 | 4 | 16 = 0xFFFFF0D4, which is -3884 as
// the signed result. Below revision 3 the bits from 256 to 2048 stay set, as they are not separate
// permissions there.
int32_t PermissionValue(TvqUserPermissions permissions, int revision) {
    uint32_t value = revision >= 3 ? 0xFFFFF0C0u : 0xFFFFFFC0u;
    auto grant = [&](TvqUserPermissionsType member, uint32_t bit) {
        if (permissions.Has(member)) value |= bit;
    };
    grant(AllowPrint, 4);
    grant(AllowModify, 8);
    grant(AllowCopy, 16);
    grant(AllowAnnotation, 32);
    if (revision >= 3) {
        grant(AllowFormFill, 256);
        grant(AllowAccessibility, 512);
        grant(AllowDocAssembly, 1024);
        // High-resolution printing counts only when printing itself is allowed.
        if (permissions.Has(AllowPrint)) grant(AllowHighResPrint, 2048);
    }
    return int32_t(value);
}

// A 5-byte password is followed by the first 27 padding bytes, an empty one becomes kPadding
// itself, and one beyond 32 bytes is cut.
Bytes32 PadPassword(std::string_view password) {
    Bytes32 padded;
    const size_t n = std::min(password.size(), padded.size());
    std::memcpy(padded.data(), password.data(), n);
    std::memcpy(padded.data() + n, kPadding.data(), padded.size() - n);
    return padded;
}

// Finds the shortest prefix whose remainder equals the start of kPadding. A 32-byte password
// without such a tail comes back whole.
std::string UnpadPassword(const Bytes32& padded) {
    size_t length = 0;
    while (length < padded.size() &&
           std::memcmp(padded.data() + length, kPadding.data(), padded.size() - length) != 0)
        ++length;
    return std::string(View(padded).substr(0, length));
}

// The digest depends on the order of these updates and on each input, so a reader must pass the
// same values the writer used or it gets another key.
std::string FileKey(const Bytes32& paddedUser, const Bytes32& ownerValue, int32_t permissions,
                    std::string_view fileId, int revision, size_t keyLength, bool encryptMetadata) {
    TvqMd5 md5;
    md5.Update(paddedUser);
    md5.Update(ownerValue);
    const uint32_t p = uint32_t(permissions);
    // Little-endian on any host: -3884 goes in as D4 F0 FF FF.
    const uint8_t pBytes[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
    md5.Update(pBytes);
    md5.Update(fileId);
    if (revision >= 3 && !encryptMetadata) md5.Update(std::string_view("\xFF\xFF\xFF\xFF", 4));
    // Revision 2 keys have 5 bytes, whatever keyLength says.
    const size_t length = revision >= 3 ? keyLength : 5;
    return std::string(View(Rehash(md5.Final(), revision, length)).substr(0, length));
}

std::string OwnerKey(const Bytes32& paddedOwner, int revision, size_t keyLength) {
    const size_t length = revision >= 3 ? keyLength : 5;
    // Rehashes the full 16 bytes, unlike FileKey, which feeds back only the key length; the cut
    // comes afterwards.
    const auto digest = Rehash(TvqMd5::Of(View(paddedOwner)), revision, 16);
    return std::string(View(digest).substr(0, length));
}

// Encrypts the padded user password under the owner's key, which is how the owner password can
// later recover it.
Bytes32 OwnerValue(const Bytes32& paddedOwner, const Bytes32& paddedUser, int revision,
                   size_t keyLength) {
    Bytes32 value = paddedUser;
    Rc4Passes(OwnerKey(paddedOwner, revision, keyLength), value, revision, true);
    return value;
}

// Undoes OwnerValue when given the key from OwnerKey for the same revision. The result is still
// padded and fits FileKey directly. A wrong key is not reported here; it merely gives other bytes.
Bytes32 UserFromOwnerValue(const Bytes32& ownerValue, std::string_view ownerKey, int revision) {
    Bytes32 value = ownerValue;
    Rc4Passes(ownerKey, value, revision, false);
    return value;
}

// Revision 2 encrypts the padding itself; later ones encrypt a digest of the padding and the file
// identifier. The password enters only through fileKey.
Bytes32 UserValue(std::string_view fileKey, std::string_view fileId, int revision) {
    Bytes32 value{};
    if (revision < 3) {
        value = kPadding;
    } else {
        TvqMd5 md5;
        md5.Update(kPadding);
        md5.Update(fileId);
        const auto digest = md5.Final();
        std::copy(digest.begin(), digest.end(), value.begin());
    }
    Rc4Passes(fileKey, value, revision, true);
    // Only the first 16 bytes carry the digest, so the encrypted remainder is replaced by a fixed
    // filler.
    if (revision >= 3) std::fill(value.begin() + 16, value.end(), 0);
    return value;
}

bool UserValueMatches(const Bytes32& computed, const Bytes32& stored, int revision) {
    // From revision 3 on the last 16 bytes are filler that other writers may choose differently,
    // so they must not decide the match.
    const size_t checked = revision >= 3 ? 16 : 32;
    return std::equal(computed.begin(), computed.begin() + checked, stored.begin());
}

std::string ObjectKey(std::string_view fileKey, int objectNumber, int generation,
                      TvqCryptAlgorithm algorithm) {
    // AES-256 uses the file key for all objects, with no mixing in of numbers.
    if (algorithm == cryptAES256) return std::string(fileKey);
    const bool aes = algorithm == cryptAES;
    TvqMd5 md5;
    md5.Update(fileKey);
    // Low bytes first, three of the object number and two of the generation: object 258,
    // generation 0 gives 02 01 00 00 00.
    const uint8_t ids[5] = {uint8_t(objectNumber), uint8_t(objectNumber >> 8),
                            uint8_t(objectNumber >> 16), uint8_t(generation),
                            uint8_t(generation >> 8)};
    md5.Update(ids);
    if (aes) md5.Update(std::string_view("sAlT"));
    const auto digest = md5.Final();
    // A 5-byte file key gives 10-byte RC4 keys; from 11 bytes on the digest's 16 bytes are the
    // limit.
    const size_t length = aes ? 16 : std::min<size_t>(fileKey.size() + 5, 16);
    return std::string(View(digest).substr(0, length));
}

namespace {

// The file key is wrapped with AES-256 in CBC mode under a zero vector: one
// chain over its two blocks.
std::string Wrap(std::string_view key, std::string_view bytes, bool encrypt) {
    std::string out(bytes);
    // CBC without padding needs whole blocks, so an incomplete last block is dropped; a 32-byte
    // file key is unaffected.
    out.resize(out.size() / TvqAes::kBlockSize * TvqAes::kBlockSize);
    TvqAes::Block chain{};
    const TvqAes aes(key);
    auto* data = reinterpret_cast<uint8_t*>(out.data());
    if (encrypt)
        aes.EncryptCbc(data, out.size(), chain);
    else
        aes.DecryptCbc(data, out.size(), chain);
    return out;
}

std::string RandomBytes(size_t count) {
    std::string bytes(count, '\0');
    TvqSecureRandom::Fill(reinterpret_cast<uint8_t*>(bytes.data()), count);
    return bytes;
}

// Hash, validation salt and key salt of a 48-byte /O or /U.
struct Parts {
    std::string_view hash, validationSalt, keySalt;
};

// The parts point into value, which must outlive them. Bytes after the 48th are ignored.
std::optional<Parts> Split(std::string_view value) {
    if (value.size() < 48) return std::nullopt;
    return Parts{value.substr(0, 32), value.substr(32, 8), value.substr(40, 8)};
}

// Hashes the password twice: with the validation salt to test it, then with the key salt to get
// the key that unwraps the file key. Values that are too short give the same empty result as a
// wrong password.
std::string Unlock(std::string_view password, std::string_view value, std::string_view wrapped,
                   std::string_view userValue, int revision) {
    const auto parts = Split(value);
    if (!parts || wrapped.size() < 32 ||
        PasswordHash(password, parts->validationSalt, userValue, revision) != parts->hash)
        return {};
    return Wrap(PasswordHash(password, parts->keySalt, userValue, revision), wrapped.substr(0, 32),
                false);
}

} // namespace

std::string PasswordHash(std::string_view password, std::string_view salt,
                         std::string_view userValue, int revision) {
    TvqSha256 first;
    first.Update(password);
    first.Update(salt);
    first.Update(userValue);
    const auto digest = first.Final();
    std::string k(View(digest));
    // Revision 5 stops at the plain SHA-256; the rounds below belong to revision 6.
    if (revision < 6) return k;
    std::string block;
    for (int round = 0;; ++round) {
        block.clear();
        // An 8-byte password, a 32-byte k and no user value make 64 * 40 = 2560 bytes.
        for (int i = 0; i < 64; ++i) {
            block += password;
            block += k;
            block += userValue;
        }
        // A whole number of blocks: 64 copies of any length are a multiple of 16.
        TvqAes::Block chain;
        // Bytes 16 to 31 of k are the vector and bytes 0 to 15 the key; the shortest hash used
        // gives 32 bytes, so both exist in each round.
        std::memcpy(chain.data(), k.data() + 16, chain.size());
        TvqAes(k.substr(0, 16))
            .EncryptCbc(reinterpret_cast<uint8_t*>(block.data()), block.size(), chain);
        // The first 16 bytes as a big number modulo 3 equal their sum modulo 3.
        unsigned sum = 0;
        // This holds because 256 leaves remainder 1 when divided by 3, so a byte's position does
        // not matter. A sum of 1000 leaves 1 and selects SHA-384.
        for (int i = 0; i < 16; ++i)
            sum += uint8_t(block[i]);
        switch (sum % 3) {
        case 0:
            k = std::string(View(TvqSha256::Of(block)));
            break;
        case 1:
            k = TvqSha512::Of(block, true);
            break;
        default:
            k = TvqSha512::Of(block);
            break;
        }
        // Runs at least 64 rounds. In round 63 the last byte must be at most 32, in round 64 at
        // most 33, and so on; by round 286 the limit is 255 and the loop is bound to end.
        if (round >= 63 && uint8_t(block.back()) <= round + 1 - 32) break;
    }
    return k.substr(0, 32);
}

std::string UserFileKey(std::string_view password, const TvqAes256Values& values, int revision) {
    return Unlock(password, values.User, values.UserKey, {}, revision);
}

std::string OwnerFileKey(std::string_view password, const TvqAes256Values& values, int revision) {
    // The owner's hashes also cover the 48 bytes of the user value, so without them no owner
    // password can be checked.
    if (values.User.size() < 48) return {};
    return Unlock(password, values.Owner, values.OwnerKey,
                  std::string_view(values.User).substr(0, 48), revision);
}

bool PermsMatch(std::string_view fileKey, const TvqAes256Values& values, int32_t permissions,
                bool encryptMetadata) {
    // Perms must hold a full block, and the key must be an AES-256 key; this also turns away the
    // empty key of a failed password.
    if (values.Perms.size() < 16 || fileKey.size() != 32) return false;
    uint8_t plain[16];
    TvqAes(fileKey).DecryptBlock(reinterpret_cast<const uint8_t*>(values.Perms.data()), plain);
    const auto p = uint32_t(permissions);
    // Bytes 4 to 7 and 12 to 15 are not compared.
    return plain[0] == uint8_t(p) && plain[1] == uint8_t(p >> 8) && plain[2] == uint8_t(p >> 16) &&
           plain[3] == uint8_t(p >> 24) && plain[8] == (encryptMetadata ? 'T' : 'F') &&
           std::memcmp(plain + 9, "adb", 3) == 0;
}

// The order matters: the permission bits and file key must exist before they are encrypted, and
// v.User must be complete before the owner's hashes, which include it.
void MakeAes256Values(TvqEncryptionSettings& settings) {
    constexpr int kRevision = 6;
    const std::string user = TvqPasswordText::Prepare(settings.UserPassword);
    // Without an owner password the user password takes both roles.
    const std::string owner =
        settings.OwnerPassword.empty() ? user : TvqPasswordText::Prepare(settings.OwnerPassword);
    settings.Revision = kRevision;
    // A save encrypts every stream, metadata too.
    settings.EncryptMetadata = true;
    settings.FileKey = RandomBytes(32);
    settings.PermissionBits = PermissionValue(settings.UserPermissions, kRevision);
    TvqAes256Values& v = settings.Aes256;
    // Hash, then validation salt and key salt, each salt 8 random bytes.
    const std::string userSalts = RandomBytes(16);
    v.User = PasswordHash(user, userSalts.substr(0, 8), {}, kRevision) + userSalts;
    // Same password, other salt: the stored validation hash therefore does not reveal the wrapping
    // key.
    v.UserKey =
        Wrap(PasswordHash(user, userSalts.substr(8), {}, kRevision), settings.FileKey, true);
    const std::string ownerSalts = RandomBytes(16);
    v.Owner = PasswordHash(owner, ownerSalts.substr(0, 8), v.User, kRevision) + ownerSalts;
    v.OwnerKey =
        Wrap(PasswordHash(owner, ownerSalts.substr(8), v.User, kRevision), settings.FileKey, true);
    const auto p = uint32_t(settings.PermissionBits);
    // The layout PermsMatch checks: permissions low byte first, four FF bytes, the metadata flag
    // and the marker. Four random bytes then complete the 16-byte block.
    std::string perms = {char(p), char(p >> 8), char(p >> 16), char(p >> 24), '\xFF', '\xFF',
                         '\xFF',  '\xFF',       'T',           'a',           'd',    'b'};
    perms += RandomBytes(4);
    TvqAes(settings.FileKey)
        .EncryptBlock(reinterpret_cast<const uint8_t*>(perms.data()),
                      reinterpret_cast<uint8_t*>(perms.data()));
    v.Perms = perms;
}

} // namespace TvqStandardSecurity
