/*
 * Derives the keys and check values of password-based PDF encryption with MD5 and RC4. For
 * encryption the owner value comes first, because FileKey hashes it, and the file key then gives
 * the user value. To test a password, the file key and user value are computed again and compared
 * with the stored value; an owner password first goes through UserFromOwnerValue to recover the
 * padded user password. ObjectKey derives the key of each object from the file key. The functions
 * keep no state between calls.
 */
#include "StandardSecurity.h"

#include <algorithm>
#include <cstring>

#include "Md5.h"
#include "Rc4.h"

namespace TvqStandardSecurity {

namespace {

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
    // RC4 XORs the data with a key stream, so running the same 20 keys again undoes the
    // encryption. Pass 0 uses the key unchanged.
    for (int pass = 0; pass < 20; ++pass) {
        const int i = encrypt ? pass : 19 - pass;
        // Each pass key is made from the original key, so the XORs of earlier passes do not add
        // up.
        for (size_t k = 0; k < key.size(); ++k)
            passKey[k] = char(uint8_t(key[k]) ^ i);
        TvqRc4(passKey).Process(data.data(), data.size());
    }
}

} // namespace

size_t KeyLength(TvqPDFEncryptionLevel level) {
    return level == elRC4_40Bit ? 5 : 16;
}

int RevisionOfLevel(TvqPDFEncryptionLevel level) {
    return level == elRC4_40Bit ? 2 : 3;
}

Bytes32 PadPassword(std::string_view password) {
    Bytes32 padded;
    // A password of 32 bytes or more is cut and gets no padding; one of 5 bytes takes the first 27
    // padding bytes.
    const size_t n = std::min(password.size(), padded.size());
    std::memcpy(padded.data(), password.data(), n);
    std::memcpy(padded.data() + n, kPadding.data(), padded.size() - n);
    return padded;
}

std::string UnpadPassword(const Bytes32& padded) {
    size_t length = 0;
    // A block that is all padding matches at once and gives an empty password; without any match
    // the full 32 bytes are returned.
    while (length < padded.size() &&
           std::memcmp(padded.data() + length, kPadding.data(), padded.size() - length) != 0)
        ++length;
    return std::string(View(padded).substr(0, length));
}

std::string FileKey(const Bytes32& paddedUser, const Bytes32& ownerValue, int32_t permissions,
                    std::string_view fileId, int revision, size_t keyLength, bool encryptMetadata) {
    TvqMd5 md5;
    md5.Update(paddedUser);
    md5.Update(ownerValue);
    // The permissions are hashed low byte first on any machine: -4 becomes FC FF FF FF.
    const uint32_t p = uint32_t(permissions);
    const uint8_t pBytes[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
    md5.Update(pBytes);
    md5.Update(fileId);
    if (revision >= 3 && !encryptMetadata) md5.Update(std::string_view("\xFF\xFF\xFF\xFF", 4));
    const size_t length = revision >= 3 ? keyLength : 5;
    return std::string(View(Rehash(md5.Final(), revision, length)).substr(0, length));
}

std::string OwnerKey(const Bytes32& paddedOwner, int revision, size_t keyLength) {
    const size_t length = revision >= 3 ? keyLength : 5;
    // Unlike in FileKey, the repeated hashing covers all 16 digest bytes even for a shorter key;
    // the cut comes afterwards.
    const auto digest = Rehash(TvqMd5::Of(View(paddedOwner)), revision, 16);
    return std::string(View(digest).substr(0, length));
}

Bytes32 OwnerValue(const Bytes32& paddedOwner, const Bytes32& paddedUser, int revision,
                   size_t keyLength) {
    Bytes32 value = paddedUser;
    Rc4Passes(OwnerKey(paddedOwner, revision, keyLength), value, revision, true);
    return value;
}

Bytes32 UserFromOwnerValue(const Bytes32& ownerValue, std::string_view ownerKey, int revision) {
    Bytes32 value = ownerValue;
    Rc4Passes(ownerKey, value, revision, false);
    return value;
}

Bytes32 UserValue(std::string_view fileKey, std::string_view fileId, int revision) {
    Bytes32 value{};
    if (revision < 3) {
        value = kPadding;
    } else {
        // The digest of padding and file ID ties the value to one document. Its 16 bytes fill the
        // first half of the zeroed block.
        TvqMd5 md5;
        md5.Update(kPadding);
        md5.Update(fileId);
        const auto digest = md5.Final();
        std::copy(digest.begin(), digest.end(), value.begin());
    }
    Rc4Passes(fileKey, value, revision, true);
    if (revision >= 3) std::fill(value.begin() + 16, value.end(), 0);
    return value;
}

bool UserValueMatches(const Bytes32& computed, const Bytes32& stored, int revision) {
    // Bytes 16 to 31 are left out from revision 3 on, so a stored value may hold anything there.
    const size_t checked = revision >= 3 ? 16 : 32;
    return std::equal(computed.begin(), computed.begin() + checked, stored.begin());
}

std::string ObjectKey(std::string_view fileKey, int objectNumber, int generation, bool aes) {
    TvqMd5 md5;
    md5.Update(fileKey);
    // Object 258 of generation 0 is hashed as 02 01 00 00 00.
    const uint8_t ids[5] = {uint8_t(objectNumber), uint8_t(objectNumber >> 8),
                            uint8_t(objectNumber >> 16), uint8_t(generation),
                            uint8_t(generation >> 8)};
    md5.Update(ids);
    if (aes) md5.Update(std::string_view("sAlT"));
    const auto digest = md5.Final();
    // An RC4 file key of 5 bytes gives a 10-byte object key; one of 16 bytes would give 21 and is
    // capped at the digest size.
    const size_t length = aes ? 16 : std::min<size_t>(fileKey.size() + 5, 16);
    return std::string(View(digest).substr(0, length));
}

} // namespace TvqStandardSecurity
