// Document models for tests: opened from bytes or files, written to files,
// and the requests and settings that make a save encrypt.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "EncryptionSettings.h"
#include "PDDocument.h"
#include "PDPermissions.h"

// A full rewrite: option byte 1.
inline constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};

// Opens a document held in memory; the password is tried when it is encrypted.
std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes,
                                         const std::string& password = {});
std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password = {});
// Writes the whole document to the file (a full rewrite).
void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path);

// An enabled request to encrypt at the level with the passwords, allowing
// nothing; the caller adds the permissions it wants.
TvqPDPermissions EncryptionRequest(uint8_t level, const std::string& user = "user",
                                   const std::string& owner = "owner");
// Enabled write settings that encrypt at the level with the passwords.
TvqEncryptionSettings EncryptionSettingsFor(TvqPDFEncryptionLevel level,
                                            const std::string& user = "user",
                                            const std::string& owner = "owner");
