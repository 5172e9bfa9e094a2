// The security settings of one document: what the document open reads from
// the /Encrypt dictionary, what a password check fills in for a later save, and
// what a save is asked to write.
#pragma once

#include <cstdint>
#include <string>

enum TvqPDFEncryptionLevel : uint8_t {
    elRC4_40Bit = 0,
    elRC4_128Bit = 1,
    elAES_128Bit = 2,
    elAES_256Bit = 3,
};

enum TvqCryptAlgorithm : uint8_t {
    cryptRC4 = 0,
    cryptAES = 1,
    cryptAES256 = 2,
};

// What revisions 5 and 6 store besides /P: the 48-byte /O and /U (hash,
// validation salt, key salt), the 32-byte /OE and /UE (the file key wrapped
// under the owner and user password) and the 16-byte /Perms, as bytes.
struct TvqAes256Values {
    std::string Owner;
    std::string User;
    std::string OwnerKey;
    std::string UserKey;
    std::string Perms;
};

// Members of a permission set; bit i of the set stands for the member with
// ordinal i.
enum TvqUserPermissionsType : uint8_t {
    AllowCopy = 0,
    AllowModify = 1,
    AllowPrint = 2,
    AllowAnnotation = 3,
    AllowFormFill = 4,
    AllowAccessibility = 5,
    AllowDocAssembly = 6,
    AllowHighResPrint = 7,
};

// A set of permissions held in one byte.
class TvqUserPermissions {
public:
    constexpr TvqUserPermissions() = default;
    static constexpr TvqUserPermissions FromBits(uint8_t bits) {
        TvqUserPermissions set;
        set.bits_ = bits;
        return set;
    }
    static constexpr TvqUserPermissions All() { return FromBits(0xFF); }

    constexpr bool Has(TvqUserPermissionsType member) const { return bits_ & Bit(member); }
    constexpr void Include(TvqUserPermissionsType member) { bits_ |= Bit(member); }
    constexpr void Exclude(TvqUserPermissionsType member) { bits_ &= uint8_t(~Bit(member)); }
    constexpr uint8_t Bits() const { return bits_; }
    constexpr bool operator==(const TvqUserPermissions&) const = default;

private:
    static constexpr uint8_t Bit(TvqUserPermissionsType member) { return uint8_t(1u << member); }
    uint8_t bits_ = 0;
};

struct TvqEncryptionSettings {
    // The accepted password was the owner password.
    bool OwnerAccess = true;
    bool Enabled = false;
    TvqPDFEncryptionLevel Level = elRC4_128Bit;
    // The owner password; in a record read from a file, the /O string wrapped
    // as "<" hex digits ">" or as "(" its bytes ")" (bytes, escapes resolved).
    std::string OwnerPassword;
    // The user password; in a record read from a file, /U wrapped the same way.
    std::string UserPassword;
    TvqUserPermissions UserPermissions;
    // The first /ID string of the file: "<" hex digits ">", or its bytes.
    std::string FileIDText;
    // The /P value of the file.
    int32_t PermissionBits = 0;
    TvqCryptAlgorithm Algorithm = cryptRC4;
    bool EncryptMetadata = false;

    // The /R value of the file; 0 (records not read from a file) means the
    // revision that the level implies: 2 for elRC4_40Bit, 3 otherwise. It
    // matters for files with a revision-3 handler and a 40-bit key.
    int Revision = 0;
    // RC4 key length in bytes from /Length (5 to 16); 0 means the level's.
    int KeyBytes = 0;
    // /StrF or /StmF name the /Identity filter: those stay as stored.
    bool PlainStrings = false;
    bool PlainStreams = false;
    // The file key that the document's one accepted password check derived
    // (TvqCryptStream::FileKey). A record that carries it lets every
    // per-object crypt stream decrypt without checking the password again.
    // Up to revision 4 it is never used for encryption, whose key depends on
    // the new file identifier; at elAES_256Bit the key is random and
    // independent of the identifier, so a save encrypts with the one this
    // record carries, together with its Aes256 values.
    std::string FileKey;
    TvqAes256Values Aes256;
};
