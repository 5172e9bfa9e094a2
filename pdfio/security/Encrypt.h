// The encoder of a crypt stream, and the values of the /Encrypt dictionary
// that a save writes.
//
// From its settings and the text of the document's /CreationDate (which the
// writer and every encryption of one save share) an encryptor derives the file
// identifier, /O, /U, /P and the file key: revision 2 for 40-bit RC4, the
// later algorithms otherwise. They are derived on first use, so a crypt
// stream that only decrypts never pays for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "EncryptionSettings.h"
#include "Stream.h"

class TvqEncrypt final : public TvqEncodeBase {
public:
    // destination may be null when only the dictionary values are wanted.
    TvqEncrypt(TvqStream* destination, int generation, int objectNumber,
               const TvqEncryptionSettings& settings, std::string_view text);

    // MD5 of "Output1.pdf" followed by the text (16 bytes).
    std::string FileIdentifier() const { return Keys().fileIdentifier; }
    std::string OwnerValue() const { return Keys().ownerValue; }
    std::string UserValue() const { return Keys().userValue; }
    int32_t PermissionValue() const { return Keys().permissionValue; }
    const std::string& FileKey() const { return Keys().fileKey; }

    // This object's bytes encrypted: RC4, or AES-128-CBC as a random 16-byte
    // vector followed by the data padded to whole blocks with p bytes of value p.
    std::string EncryptBytes(std::string_view bytes) const;
    // Encrypts the bytes and writes them to the destination after rewinding
    // it; returns the number of bytes written.
    int EncodeString(std::string_view bytes) override;
    // Reads count bytes (0: all) from the destination, encrypts them and
    // writes them to target; returns the number of bytes written to target,
    // or 0 when the data could not be read, encrypted or written (an
    // ELeafwright). Other exceptions, std::bad_alloc among them, propagate.
    int EncodeAll(TvqStream& target, int count) override;

private:
    struct Derived {
        std::string fileIdentifier;
        std::string ownerValue;
        std::string userValue;
        int32_t permissionValue;
        std::string fileKey;
    };
    class ObjectCipher;

    const Derived& Keys() const;

    TvqStream* destination_;
    int generation_;
    int objectNumber_;
    TvqEncryptionSettings settings_;
    std::string text_;
    mutable std::optional<Derived> derived_;
};
