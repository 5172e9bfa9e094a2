// Helpers of the document model tests: small documents built from object
// texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FixturePdf.h"
#include "ModelDocuments.h"
#include "PDDocument.h"

// A document whose catalog (object 1) names object 2 as /Pages; objects[i]
// becomes object i + 2.
std::unique_ptr<TvqPDDocument> OpenTree(const std::vector<std::string>& objects);

// The value of a name, integer or real entry as text ("?" when absent), and a
// dictionary's /Kids as "3 0 R 4 0 R".
std::string EntryText(TvqPDDictionary& dict, const std::string& key);
