#include "Decrypt.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Leafwright.h"
#include "PasswordText.h"
#include "SecureRandom.h"

namespace sec = TvqStandardSecurity;

namespace {

constexpr size_t kChunk = 64 * 1024;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex digits to bytes as in a PDF hex string: other characters are skipped
// and an odd last digit stands for its high half.
std::string DecodeHex(std::string_view digits) {
    std::string bytes;
    int high = -1;
    for (char c : digits) {
        const int v = HexValue(c);
        if (v < 0) continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(char(high << 4 | v));
            high = -1;
        }
    }
    if (high >= 0) bytes.push_back(char(high << 4));
    return bytes;
}

// The bytes of a /O or /U entry as the settings record wraps them.
sec::Bytes32 UnwrapValue(std::string_view text) {
    std::string bytes;
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        bytes = DecodeHex(text.substr(1, text.size() - 2));
    else if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
        bytes = text.substr(1, text.size() - 2);
    else
        bytes = text;
    sec::Bytes32 value{};
    std::memcpy(value.data(), bytes.data(), std::min(bytes.size(), value.size()));
    return value;
}

// The file identifier: hex digits between "<" and ">", or a text of more than
// 31 hex digits; anything else is taken as the bytes themselves.
std::string UnwrapFileId(std::string_view text) {
    if (text.size() >= 2 && text.front() == '<' && text.back() == '>')
        return DecodeHex(text.substr(1, text.size() - 2));
    if (text.size() > 31 &&
        std::all_of(text.begin(), text.end(), [](char c) { return HexValue(c) >= 0; }))
        return DecodeHex(text);
    return std::string(text);
}

// An owner password for a file opened with its user password: a fixed word,
// the local date and time, and a random number from the system's
// cryptographic source, so that nobody can predict it.
std::string GeneratedOwnerPassword() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    uint32_t random;
    do {
        uint8_t bytes[4];
        TvqSecureRandom::Fill(bytes, sizeof bytes);
        random = (uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                  uint32_t(bytes[3]) << 24) &
                 0x7FFFFFFF;
    } while (random == 0x7FFFFFFF); // 0 to 2147483646, evenly
    return "Quillkey" + std::string(stamp) + std::to_string(random);
}

} // namespace

TvqDecrypt::TvqDecrypt(TvqStream& source, int generation, int objectNumber,
                       const TvqEncryptionSettings& settings)
    : TvqDecode(source), level_(settings.Level), algorithm_(settings.Algorithm),
      revision_(settings.Revision ? settings.Revision : sec::RevisionOfLevel(settings.Level)),
      ownerValue_(UnwrapValue(settings.OwnerPassword)),
      userValue_(UnwrapValue(settings.UserPassword)), permissionBits_(settings.PermissionBits),
      keyBytes_(settings.KeyBytes), aes256_(settings.Aes256),
      fileId_(UnwrapFileId(settings.FileIDText)), encryptMetadata_(settings.EncryptMetadata),
      generation_(generation), objectNumber_(objectNumber), fileKey_(settings.FileKey) {}

TvqCryptAlgorithm TvqDecrypt::Cipher() const {
    return level_ == elAES_256Bit ? cryptAES256 : level_ == elAES_128Bit ? cryptAES : cryptRC4;
}

size_t TvqDecrypt::KeyLength() const {
    return keyBytes_ > 0 ? size_t(keyBytes_) : sec::KeyLength(level_);
}

bool TvqDecrypt::CheckUserPassword(const Bytes32& paddedPassword) {
    std::string key = sec::FileKey(paddedPassword, ownerValue_, permissionBits_, fileId_, revision_,
                                   KeyLength(), encryptMetadata_);
    if (!sec::UserValueMatches(sec::UserValue(key, fileId_, revision_), userValue_, revision_))
        return false;
    fileKey_ = std::move(key);
    return true;
}

std::optional<std::string> TvqDecrypt::CheckOwnerPassword(std::string_view password) {
    const std::string ownerKey = sec::OwnerKey(sec::PadPassword(password), revision_, KeyLength());
    // All 32 bytes are tried as the padded user password, so a user password
    // that itself contains the start of the padding string is found too.
    const Bytes32 paddedUser = sec::UserFromOwnerValue(ownerValue_, ownerKey, revision_);
    if (!CheckUserPassword(paddedUser)) return std::nullopt;
    return sec::UnpadPassword(paddedUser);
}

bool TvqDecrypt::Configure(const TvqEncryptionSettings*, std::string_view password) {
    TvqEncryptionSettings ignored;
    return Configure(ignored, password);
}

bool TvqDecrypt::Configure(TvqEncryptionSettings& settings, std::string_view password) {
    if (revision_ < 2 || revision_ > 6 || (revision_ >= 5) != (level_ == elAES_256Bit))
        throw ExUnsupportedEncryption();
    // Reads start over with the new key.
    started_ = false;
    out_.clear();
    next_ = 0;
    bool accepted;
    if (revision_ >= 5) {
        accepted = ConfigureAes256(settings, password);
    } else {
        accepted = ConfigureMd5(settings, password);
        if (!accepted)
            if (const auto singleByte = TvqPasswordText::SingleByte(password))
                accepted = ConfigureMd5(settings, *singleByte);
    }
    if (!accepted) return false;
    settings.Enabled = true;
    settings.Level = level_;
    settings.Algorithm = algorithm_;
    settings.KeyBytes = keyBytes_;
    return true;
}

bool TvqDecrypt::ConfigureMd5(TvqEncryptionSettings& settings, std::string_view password) {
    if (auto userPassword = CheckOwnerPassword(password)) {
        TakePermissions(settings, true);
        settings.OwnerPassword = password;
        settings.UserPassword = std::move(*userPassword);
    } else if (CheckUserPassword(sec::PadPassword(password))) {
        TakePermissions(settings, false);
        settings.OwnerPassword = GeneratedOwnerPassword();
        settings.UserPassword = password;
    } else {
        return false;
    }
    return true;
}

bool TvqDecrypt::ConfigureAes256(TvqEncryptionSettings& settings, std::string_view password) {
    const std::string prepared = TvqPasswordText::Prepare(password);
    std::string key = sec::OwnerFileKey(prepared, aes256_, revision_);
    const bool owner = !key.empty();
    if (!owner) key = sec::UserFileKey(prepared, aes256_, revision_);
    if (key.empty()) return false;
    fileKey_ = key;
    permsMismatch_ = !sec::PermsMatch(key, aes256_, permissionBits_, encryptMetadata_);
    TakePermissions(settings, owner);
    // The password that opened the file is the only one known; the other
    // keeps working through the values a save writes again.
    settings.OwnerPassword = owner ? std::string(password) : std::string();
    settings.UserPassword = owner ? std::string() : std::string(password);
    settings.FileKey = std::move(key);
    settings.Aes256 = aes256_;
    settings.PermissionBits = permissionBits_;
    settings.Revision = revision_;
    settings.EncryptMetadata = encryptMetadata_;
    return true;
}

void TvqDecrypt::TakePermissions(TvqEncryptionSettings& settings, bool owner) {
    owner_ = owner;
    settings.OwnerAccess = owner;
    TvqUserPermissions permissions = TvqUserPermissions::All();
    if (!owner) {
        const uint32_t p = uint32_t(permissionBits_);
        auto require = [&](TvqUserPermissionsType member, uint32_t bit) {
            if (!(p & bit)) permissions.Exclude(member);
        };
        require(AllowPrint, 4);
        require(AllowModify, 8);
        require(AllowCopy, 16);
        require(AllowAnnotation, 32);
        if (level_ == elRC4_128Bit || level_ == elAES_256Bit) {
            require(AllowFormFill, 256);
            require(AllowAccessibility, 512);
            require(AllowDocAssembly, 1024);
            require(AllowHighResPrint, 2048);
        }
    }
    settings.UserPermissions = permissions;
}

void TvqDecrypt::Reset() {
    Start();
}

void TvqDecrypt::Start() {
    started_ = true;
    ended_ = false;
    out_.clear();
    next_ = 0;
    pending_.clear();
    haveVector_ = false;
    rc4_.reset();
    aes_.reset();
    source_.Rewind();
    // Without an accepted password the key is all zero: wrong bytes, as any
    // wrong key gives.
    const std::string fileKey = fileKey_.empty() ? std::string(KeyLength(), '\0') : fileKey_;
    const std::string key = sec::ObjectKey(fileKey, objectNumber_, generation_, Cipher());
    if (Cipher() == cryptRC4)
        rc4_.emplace(key);
    else
        aes_.emplace(key);
}

bool TvqDecrypt::Fill() {
    if (!started_) Start();
    while (next_ >= out_.size()) {
        if (ended_) return false;
        out_.clear();
        next_ = 0;
        if (rc4_) {
            out_.resize(kChunk);
            const int n = source_.ReadBytes(out_.data(), int(kChunk));
            out_.resize(size_t(std::max(n, 0)));
            rc4_->Process(out_.data(), out_.size());
            ended_ = out_.size() < kChunk;
        } else {
            const size_t held = pending_.size();
            pending_.resize(held + kChunk);
            const int n = source_.ReadBytes(pending_.data() + held, int(kChunk));
            pending_.resize(held + size_t(std::max(n, 0)));
            ended_ = size_t(std::max(n, 0)) < kChunk;
            DecryptPending(ended_);
        }
    }
    return true;
}

void TvqDecrypt::DecryptPending(bool atEnd) {
    constexpr size_t kBlock = TvqAes::kBlockSize;
    size_t at = 0;
    if (!haveVector_) {
        if (pending_.size() < kBlock) {
            // No complete vector: the data decrypts to nothing.
            if (atEnd) pending_.clear();
            return;
        }
        std::memcpy(chain_.data(), pending_.data(), kBlock);
        haveVector_ = true;
        at = kBlock;
    }
    const size_t available = pending_.size() - at;
    auto decryptWhole = [&](size_t length) {
        const size_t start = out_.size();
        out_.insert(out_.end(), pending_.begin() + at, pending_.begin() + at + length);
        aes_->DecryptCbc(out_.data() + start, length, chain_);
        at += length;
    };
    if (!atEnd) {
        // The last two blocks wait: the end of the data decides how they decrypt.
        decryptWhole(available > 2 * kBlock ? (available - 2 * kBlock) / kBlock * kBlock : 0);
    } else if (available < kBlock) {
        // Less than one block after the vector cannot be decrypted; it stands
        // as that many zero bytes.
        out_.insert(out_.end(), available, 0);
        at += available;
    } else if (const size_t k = available % kBlock; k == 0) {
        decryptWhole(available);
        const uint8_t p = out_.empty() ? 0 : out_.back();
        if (p >= 1 && p <= kBlock) out_.resize(out_.size() - p);
    } else {
        // Ciphertext stealing: the last full block and the k bytes after it.
        decryptWhole(available - k - kBlock);
        const uint8_t* last = pending_.data() + at;
        const uint8_t* tail = last + kBlock;
        TvqAes::Block x, joined, plain;
        aes_->DecryptBlock(last, x.data());
        std::memcpy(joined.data(), tail, k);
        std::memcpy(joined.data() + k, x.data() + k, kBlock - k);
        aes_->DecryptBlock(joined.data(), plain.data());
        for (size_t i = 0; i < kBlock; ++i)
            out_.push_back(plain[i] ^ chain_[i]);
        for (size_t i = 0; i < k; ++i)
            out_.push_back(x[i] ^ tail[i]);
        at += kBlock + k;
    }
    pending_.erase(pending_.begin(), pending_.begin() + at);
}

int TvqDecrypt::ReadBytes(uint8_t* buffer, int count) {
    int done = 0;
    while (done < count && (next_ < out_.size() || Fill())) {
        const size_t n = std::min(out_.size() - next_, size_t(count - done));
        std::memcpy(buffer + done, out_.data() + next_, n);
        next_ += n;
        done += int(n);
    }
    return done;
}
