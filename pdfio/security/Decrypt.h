// The decoder of a crypt stream: the password check of the standard security
// handler and the decryption of one object's string or stream data.
//
// Decryption works in blocks as the reader asks for data, so a stream of any
// size is never held whole: RC4 decrypts each block as it comes; AES-CBC keeps
// the last two blocks back until the end of the data decides how they
// decrypt (padding removal, or ciphertext stealing for a short last block).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Aes.h"
#include "EncryptionSettings.h"
#include "Rc4.h"
#include "StandardSecurity.h"
#include "Stream.h"

class TvqDecrypt final : public TvqDecode {
public:
    // Takes from a record read from a file: /O, /U, /P, /R, the level, the
    // file identifier, /EncryptMetadata, and the file key when the record
    // carries one.
    TvqDecrypt(TvqStream& source, int generation, int objectNumber,
               const TvqEncryptionSettings& settings);

    int PeekByte() override { return next_ < out_.size() || Fill() ? out_[next_] : -1; }
    int ReadByte() override { return next_ < out_.size() || Fill() ? out_[next_++] : -1; }
    int ReadBytes(uint8_t* buffer, int count) override;
    // Starts over from the beginning of the source.
    void Reset() override;

    // The password check: the owner password first, then the user password.
    // On acceptance the file key is known and reads decrypt with it. This form
    // leaves the record it is given alone; the one below fills a record.
    bool Configure(const TvqEncryptionSettings* settings, std::string_view password) override;
    // The password check that fills the record for a later save: enabled,
    // level and algorithm, passwords (the user password recovered from /O when
    // the owner password was given, a generated owner password when the user
    // password was), permissions and OwnerAccess. Raises
    // ExUnsupportedEncryption for revisions this handler does not know.
    //
    // Revisions 2 to 4 take the password's bytes, and when those fail a UTF-8
    // password in the single-byte encoding. Revisions 5 and 6 take the
    // prepared UTF-8 password (TvqPasswordText); the user password cannot be
    // recovered from the owner's there, so the record carries the file key
    // and the file's own /O, /U, /OE, /UE and /Perms instead, and a save
    // writes them again: both passwords keep opening the written file.
    bool Configure(TvqEncryptionSettings& settings, std::string_view password);

    // The file key; empty until a password was accepted or the record carried it.
    const std::string& FileKey() const { return fileKey_; }
    bool IsOwner() const { return owner_; }
    // Revisions 5 and 6: /Perms, decrypted with the accepted key, does not
    // repeat /P (the file opens all the same).
    bool PermsMismatch() const { return permsMismatch_; }

private:
    using Bytes32 = TvqStandardSecurity::Bytes32;

    bool CheckUserPassword(const Bytes32& paddedPassword);
    // The user password that /O yields for this owner password, when it opens the file.
    std::optional<std::string> CheckOwnerPassword(std::string_view password);
    bool ConfigureAes256(TvqEncryptionSettings& settings, std::string_view password);
    bool ConfigureMd5(TvqEncryptionSettings& settings, std::string_view password);
    void TakePermissions(TvqEncryptionSettings& settings, bool owner);
    TvqCryptAlgorithm Cipher() const;
    size_t KeyLength() const;
    void Start();
    bool Fill();
    void DecryptPending(bool atEnd);

    // From the settings record.
    TvqPDFEncryptionLevel level_;
    TvqCryptAlgorithm algorithm_;
    int revision_;
    Bytes32 ownerValue_{};
    Bytes32 userValue_{};
    int32_t permissionBits_;
    int keyBytes_;
    TvqAes256Values aes256_;
    std::string fileId_;
    bool encryptMetadata_;
    int generation_;
    int objectNumber_;

    // From the password check.
    std::string fileKey_;
    bool owner_ = false;
    bool permsMismatch_ = false;

    // Decryption state.
    bool started_ = false;
    bool ended_ = false;
    std::optional<TvqRc4> rc4_;
    std::optional<TvqAes> aes_;
    TvqAes::Block chain_{};
    bool haveVector_ = false;
    std::vector<uint8_t> pending_; // AES ciphertext not yet decrypted
    std::vector<uint8_t> out_;     // decrypted bytes not yet delivered start at next_
    size_t next_ = 0;
};
