// Helpers of the save tests: documents opened from bytes or files, saved to
// bytes or files; what the peer tools make of a written file comes from
// PeerTools.h.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ModelDocuments.h"
#include "PDDocument.h"
#include "PeerTools.h"

inline constexpr TvqPDSaveFlags kIncremental{1, 0, 0, 0, 0, 0, 0, 0};

// Writes the document into memory with the flags.
std::string SaveToBytes(TvqPDDocument& document, const TvqPDSaveFlags& flags = kFullRewrite);
