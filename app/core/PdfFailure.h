// Loading a PDF of the file list, and why one could not be opened, processed
// or written, in plain words for the user.
#pragma once

#include <string>
#include <vector>

#include "Failure.h"

class TvqPDFDocument;

// "wrong or missing password", "not a PDF file", "damaged beyond repair
// (startxref not found, at byte 1234)", "no space left on device", ...
std::string Why(const EFailure& error);

// Loads file into document with the password (the document's OnPassword
// asks for others); a file that does not open and has no PDF header raises
// ExInvalidPDFFile, since it is some other file under a PDF name. False when
// a password request gave up.
bool LoadPdf(TvqPDFDocument& document, const std::string& file, const std::string& password);
