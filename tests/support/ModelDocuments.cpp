#include "ModelDocuments.h"

std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes, const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->SetPassword(password);
    document->OpenFrom(std::make_shared<PlatformMemoryStream>(bytes));
    return document;
}

std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password) {
    auto document = std::make_unique<TvqPDDocument>();
    document->SetPassword(password);
    document->OpenFrom(PlatformFileStream::OpenRead(path));
    return document;
}

void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path) {
    document.WriteTo(PlatformFileStream::Create(path), kFullRewrite);
}

TvqPDPermissions EncryptionRequest(uint8_t level, const std::string& user,
                                   const std::string& owner) {
    TvqPDPermissions request;
    request.Enabled = true;
    request.Level = level;
    request.UserPassword = user;
    request.OwnerPassword = owner;
    return request;
}

TvqEncryptionSettings EncryptionSettingsFor(TvqPDFEncryptionLevel level, const std::string& user,
                                            const std::string& owner) {
    TvqEncryptionSettings settings;
    settings.Enabled = true;
    settings.Level = level;
    settings.UserPassword = user;
    settings.OwnerPassword = owner;
    return settings;
}
