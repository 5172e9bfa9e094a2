// Helpers of the document model tests: small documents built from object
// texts, and documents opened from bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FixturePdf.h"
#include "PDDocument.h"

// Opens a document held in memory; the password is tried when it is encrypted.
std::unique_ptr<TvqPDDocument> OpenBytes(const std::string& bytes,
                                         const std::string& password = {});

// A document whose catalog (object 1) names object 2 as /Pages; objects[i]
// becomes object i + 2.
std::unique_ptr<TvqPDDocument> OpenTree(const std::vector<std::string>& objects);

// The value of a name, integer or real entry as text ("?" when absent), and a
// dictionary's /Kids as "3 0 R 4 0 R".
std::string EntryText(TvqPDDictionary& dict, const std::string& key);
