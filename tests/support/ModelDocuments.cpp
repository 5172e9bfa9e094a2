/*
 * Wraps bytes or a path in a platform stream and hands it to a new document, or writes a document
 * to a newly created file. The two encryption helpers share one template, which sets the fields
 * their record types have in common.
 */
#include "ModelDocuments.h"

std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes, const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(std::make_shared<PlatformMemoryStream>(bytes), password);
    return document;
}

std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->OpenFrom(PlatformFileStream::OpenRead(path), password);
    return document;
}

void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path) {
    document.WriteTo(PlatformFileStream::Create(path), kFullRewrite);
}

namespace {

// A request or settings record enabled to encrypt at the level with the
// passwords.
template <typename Record>
Record Encrypting(uint8_t level, const std::string& user, const std::string& owner) {
    // Fields not set below stay as the record's default construction leaves them.
    Record record;
    record.Enabled = true;
    // Level may have a different type in each record, so the byte is cast to whichever type the
    // record declares.
    record.Level = static_cast<decltype(record.Level)>(level);
    record.UserPassword = user;
    record.OwnerPassword = owner;
    return record;
}

} // namespace

TvqPDPermissions EncryptionRequest(uint8_t level, const std::string& user,
                                   const std::string& owner) {
    return Encrypting<TvqPDPermissions>(level, user, owner);
}

TvqEncryptionSettings EncryptionSettingsFor(TvqPDFEncryptionLevel level, const std::string& user,
                                            const std::string& owner) {
    return Encrypting<TvqEncryptionSettings>(static_cast<uint8_t>(level), user, owner);
}
