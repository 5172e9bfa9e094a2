// Helpers of the save tests: documents opened from bytes or files, saved to
// bytes or files; what the peer tools make of a written file comes from
// PeerTools.h.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "PDDocument.h"
#include "PeerTools.h"

// A full rewrite: option byte 1.
inline constexpr TvqPDSaveFlags kFullRewrite{0, 1, 0, 0, 0, 0, 0, 0};
inline constexpr TvqPDSaveFlags kIncremental{1, 0, 0, 0, 0, 0, 0, 0};

std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes,
                                         const std::string& password = {});
std::unique_ptr<TvqPDDocument> OpenFile(const std::filesystem::path& path,
                                        const std::string& password = {});
// Writes the document into memory with the flags.
std::string SaveToBytes(TvqPDDocument& document, const TvqPDSaveFlags& flags = kFullRewrite);
void SaveToFile(TvqPDDocument& document, const std::filesystem::path& path);
