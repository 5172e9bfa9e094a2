// The key algorithms of the standard security handler that the decryptor and
// the encryptor share: password padding, the file key, /O and /U, and the
// per-object key. Revision 2 stands for the 40-bit RC4 handler; 3 and 4 share
// the later algorithms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "EncryptionSettings.h"

namespace TvqStandardSecurity {

using Bytes32 = std::array<uint8_t, 32>;

// The 32 bytes that the PDF standard defines for padding passwords.
inline constexpr Bytes32 kPadding = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Key length in bytes: 5 for 40-bit RC4, 16 otherwise.
size_t KeyLength(TvqPDFEncryptionLevel level);
// The revision whose algorithms the level implies (2 or 3).
int RevisionOfLevel(TvqPDFEncryptionLevel level);

// The first 32 bytes of the password, filled up from the padding string.
Bytes32 PadPassword(std::string_view password);
// The password that a padded password came from: the shortest prefix whose
// remainder is the start of the padding string.
std::string UnpadPassword(const Bytes32& padded);

// The file key computed from a padded user password.
std::string FileKey(const Bytes32& paddedUser, const Bytes32& ownerValue, int32_t permissions,
                    std::string_view fileId, int revision, size_t keyLength, bool encryptMetadata);
// The RC4 key under which /O holds the padded user password.
std::string OwnerKey(const Bytes32& paddedOwner, int revision, size_t keyLength);
// /O: the padded user password encrypted under the owner key.
Bytes32 OwnerValue(const Bytes32& paddedOwner, const Bytes32& paddedUser, int revision,
                   size_t keyLength);
// The padded user password that /O holds under the owner key.
Bytes32 UserFromOwnerValue(const Bytes32& ownerValue, std::string_view ownerKey, int revision);
// /U for a file key; from revision 3 on only its first 16 bytes are checked,
// the rest is zero.
Bytes32 UserValue(std::string_view fileKey, std::string_view fileId, int revision);
bool UserValueMatches(const Bytes32& computed, const Bytes32& stored, int revision);

// The key of one object's strings and streams; AES keys carry the salt.
std::string ObjectKey(std::string_view fileKey, int objectNumber, int generation, bool aes);

} // namespace TvqStandardSecurity
