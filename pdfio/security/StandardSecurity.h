// The key algorithms of the standard security handler that the decryptor and
// the encryptor share: password padding, the file key, /O and /U, and the
// per-object key. Revision 2 stands for the 40-bit RC4 handler; 3 and 4 share
// the later algorithms. Revisions 5 and 6 (AES-256) have their own: hashes of
// the password with salts, and a random file key stored wrapped in /UE and /OE.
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

// Key length in bytes: 5 for 40-bit RC4, 32 for AES-256, 16 otherwise.
size_t KeyLength(TvqPDFEncryptionLevel level);
// The revision whose algorithms the level implies (2, 3 or 6).
int RevisionOfLevel(TvqPDFEncryptionLevel level);
// /P for a permission set under a revision's rules.
int32_t PermissionValue(TvqUserPermissions permissions, int revision);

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

// The key of one object's strings and streams; AES-128 keys carry the salt,
// and AES-256 uses the file key itself for every object.
std::string ObjectKey(std::string_view fileKey, int objectNumber, int generation,
                      TvqCryptAlgorithm algorithm);

// Revisions 5 and 6. Passwords are the prepared UTF-8 bytes (TvqPasswordText).
//
// The password hash: revision 5 is SHA-256 of password, salt and userValue;
// revision 6 iterates it with AES-128 and SHA-256/384/512 for at least 64
// rounds. userValue is empty for the user password and the 48 bytes of /U for
// the owner password. 32 bytes.
std::string PasswordHash(std::string_view password, std::string_view salt,
                         std::string_view userValue, int revision);
// The file key that password unlocks, or empty when it does not: the owner
// check uses /O and /OE, the user check /U and /UE.
std::string UserFileKey(std::string_view password, const TvqAes256Values& values, int revision);
std::string OwnerFileKey(std::string_view password, const TvqAes256Values& values, int revision);
// Whether /Perms, decrypted with the file key, repeats /P and the metadata flag.
bool PermsMatch(std::string_view fileKey, const TvqAes256Values& values, int32_t permissions,
                bool encryptMetadata);
// Revision 6 values for a new file: a random file key and random salts from
// the cryptographic source; fills FileKey, Aes256, PermissionBits and
// Revision of a write record from its passwords and permissions.
void MakeAes256Values(TvqEncryptionSettings& settings);

} // namespace TvqStandardSecurity
