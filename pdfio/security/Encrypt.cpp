/*
 * Encrypts strings and streams for a save and derives the key and dictionary values they depend
 * on. Both encoding paths build an ObjectCipher, which turns the file key into the key of one
 * object, and drive it in a fixed order: Start, any number of Update calls, then Finish. The file
 * key comes from Keys, which works once on first use and caches its result, so the dictionary
 * values and the encrypted data of one encryptor agree.
 */
#include "Encrypt.h"

#include <algorithm>
#include <vector>

#include "Aes.h"
#include "Leafwright.h"
#include "Md5.h"
#include "Rc4.h"
#include "SecureRandom.h"
#include "StandardSecurity.h"

namespace sec = TvqStandardSecurity;

namespace {

std::string AsString(const auto& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace

// Encrypts one object's bytes piece by piece: RC4 as they come; AES after a
// random vector, in whole blocks, with the padding added at the end.
class TvqEncrypt::ObjectCipher {
public:
    explicit ObjectCipher(const TvqEncrypt& owner) {
        const TvqPDFEncryptionLevel level = owner.settings_.Level;
        // The level alone picks the cipher, as TvqDecrypt::Cipher does when reading;
        // settings_.Algorithm is not consulted.
        const TvqCryptAlgorithm algorithm = level == elAES_256Bit   ? cryptAES256
                                            : level == elAES_128Bit ? cryptAES
                                                                    : cryptRC4;
        const std::string key =
            sec::ObjectKey(owner.Keys().fileKey, owner.objectNumber_, owner.generation_, algorithm);
        if (algorithm == cryptRC4)
            rc4_.emplace(key);
        else
            aes_.emplace(key);
    }

    // What goes before the data: the vector for AES.
    std::string Start() {
        // RC4 needs no vector, so nothing precedes its data.
        if (!aes_) return {};
        TvqSecureRandom::Fill(chain_.data(), chain_.size());
        return AsString(chain_);
    }

    // Returns only what is ready: with AES, 20 bytes give 16 bytes out and leave 4 in held_ for
    // the next call. With RC4 held_ stays empty and the output is as long as the input.
    std::string Update(std::string_view bytes) {
        std::string out = held_ + std::string(bytes);
        if (rc4_) {
            rc4_->Process(reinterpret_cast<uint8_t*>(out.data()), out.size());
            return out;
        }
        const size_t whole = out.size() / TvqAes::kBlockSize * TvqAes::kBlockSize;
        held_ = out.substr(whole);
        out.resize(whole);
        aes_->EncryptCbc(reinterpret_cast<uint8_t*>(out.data()), out.size(), chain_);
        return out;
    }

    // The padded last block for AES.
    std::string Finish() {
        if (!aes_) return {};
        // The padding is 1 to 16 bytes, never none: 5 held bytes get 11 bytes of value 11, and an
        // empty held_ gets a full block of 16s. Held bytes and padding together make exactly one
        // block, so Update returns it and holds nothing back.
        const size_t pad = TvqAes::kBlockSize - held_.size();
        return Update(std::string(pad, char(pad)));
    }

private:
    std::optional<TvqRc4> rc4_;
    std::optional<TvqAes> aes_;
    // Holds the vector first, then the last ciphertext block, which links one Update to the next.
    TvqAes::Block chain_{};
    std::string held_; // AES input short of a whole block
};

TvqEncrypt::TvqEncrypt(TvqStream* destination, int generation, int objectNumber,
                       const TvqEncryptionSettings& settings, std::string_view text)
    : destination_(destination), generation_(generation), objectNumber_(objectNumber),
      settings_(settings), text_(text) {}

const TvqEncrypt::Derived& TvqEncrypt::Keys() const {
    if (derived_) return *derived_;
    Derived d;
    d.fileIdentifier = AsString(TvqMd5::Of("Output1.pdf" + text_));
    if (settings_.Level == elAES_256Bit) {
        // The key and values were made once for the whole save (or come from
        // the file read); the file identifier takes no part in them.
        if (settings_.FileKey.size() != 32) throw ExUnsupportedEncryption();
        d.ownerValue = settings_.Aes256.Owner;
        d.userValue = settings_.Aes256.User;
        d.permissionValue = settings_.PermissionBits;
        d.fileKey = settings_.FileKey;
        return derived_.emplace(std::move(d));
    }
    // The revision follows from the level; settings_.Revision has no part here.
    const int revision = sec::RevisionOfLevel(settings_.Level);
    const size_t keyLength =
        settings_.KeyBytes > 0 ? size_t(settings_.KeyBytes) : sec::KeyLength(settings_.Level);
    const auto paddedUser = sec::PadPassword(settings_.UserPassword);
    // Without an owner password, the user password takes its place in the owner value.
    const auto paddedOwner =
        settings_.OwnerPassword.empty() ? paddedUser : sec::PadPassword(settings_.OwnerPassword);
    const auto ownerValue = sec::OwnerValue(paddedOwner, paddedUser, revision, keyLength);
    d.ownerValue = AsString(ownerValue);
    d.permissionValue = sec::PermissionValue(settings_.UserPermissions, revision);
    // The order is fixed: the file key takes in the owner and permission values, and the user
    // value is computed from the file key.
    d.fileKey = sec::FileKey(paddedUser, ownerValue, d.permissionValue, d.fileIdentifier, revision,
                             keyLength, true);
    d.userValue = AsString(sec::UserValue(d.fileKey, d.fileIdentifier, revision));
    return derived_.emplace(std::move(d));
}

// For AES the result is longer than the input: 20 bytes become 48, the vector and two blocks, and
// empty input becomes 32.
std::string TvqEncrypt::EncryptBytes(std::string_view bytes) const {
    ObjectCipher cipher(*this);
    std::string out = cipher.Start();
    out += cipher.Update(bytes);
    out += cipher.Finish();
    return out;
}

int TvqEncrypt::EncodeString(std::string_view bytes) {
    if (!destination_) return 0;
    const std::string encrypted = EncryptBytes(bytes);
    destination_->Rewind();
    return destination_->WriteString(encrypted);
}

int TvqEncrypt::EncodeAll(TvqStream& target, int count) {
    if (!destination_) return 0;
    try {
        constexpr int kChunk = 64 * 1024;
        ObjectCipher cipher(*this);
        int written = 0;
        auto put = [&](const std::string& bytes) {
            // Nothing to write counts as success, as with the RC4 start or an Update that
            // completed no block.
            if (bytes.empty()) return true;
            const int n = target.WriteBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            int(bytes.size()));
            written += n;
            return n == int(bytes.size());
        };
        if (!put(cipher.Start())) return 0;
        std::vector<uint8_t> chunk(kChunk);
        // A value of -1 means reading until the data ends, and the loop leaves it unchanged. A
        // count of 100000 is read as 65536 and then 34464 bytes.
        int remaining = count > 0 ? count : -1;
        while (remaining != 0) {
            const int want = remaining < 0 ? kChunk : std::min(remaining, kChunk);
            const int n = destination_->ReadBytes(chunk.data(), want);
            if (n <= 0) break;
            if (remaining > 0) remaining -= n;
            // A failure here returns 0 even though earlier pieces may already be in target.
            if (!put(cipher.Update({reinterpret_cast<const char*>(chunk.data()), size_t(n)})))
                return 0;
            // A short read is taken as the end of the data, so the padding follows without another
            // read.
            if (n < want) break;
        }
        if (!put(cipher.Finish())) return 0;
        return written;
    } catch (const ELeafwright&) {
        // Data that cannot be read or written is a failed encoding; running
        // out of memory, or a fault, is no answer about the data and travels on.
        return 0;
    }
}
