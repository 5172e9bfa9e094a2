// The cross-reference table of a file being written: hands out object
// numbers (through its highest number), records where each object was
// written and writes the section.
#pragma once

#include <cstdint>

#include "PDXRefTable.h"
#include "Stream.h"

class TvqPDDocumentLink;

class TvqPDOutputXRef {
public:
    // The document whose objects are written.
    explicit TvqPDOutputXRef(TvqPDDocumentLink* document) : document_(document) {}

    TvqPDDocumentLink* Document() const { return document_; }
    const TvqPDXRefTable& Table() const { return table_; }

    // Objects go out under the numbers they have in the document, as a file
    // written page by page needs (what it wrote earlier is referred to by
    // number); a whole-document save renumbers them in the order reached.
    bool KeepsNumbers() const { return keepsNumbers_; }
    void SetKeepsNumbers(bool keep) { keepsNumbers_ = keep; }

    void EnsureSize(int32_t count) { table_.EnsureSize(count); }
    void SetEntry(int32_t number, const TvqPDXRefEntry& entry);
    int32_t HighestNumber() const { return table_.HighestNumber(); }
    void SetHighestNumber(int32_t number) { table_.SetHighestNumber(number); }
    // The first number a full rewrite's subsection lists (0, or the first
    // new one of an update's objects).
    int32_t FirstNumber() const { return firstNumber_; }
    void SetFirstNumber(int32_t number) { firstNumber_ = number; }

    // Writes the section (when any entry was set) in the classic layout:
    // "xref", subsections of 20-byte entry lines. A full rewrite lists
    // FirstNumber to HighestNumber in one subsection; an incremental update
    // lists exactly the entries written, in runs of consecutive numbers. Its
    // offset becomes StartXref.
    void WriteSection(TvqStream& output, bool incremental);
    int64_t StartXref() const { return startXref_; }

private:
    TvqPDDocumentLink* document_;
    TvqPDXRefTable table_;
    int32_t firstNumber_ = 0;
    bool changed_ = false;
    bool keepsNumbers_ = false;
    int64_t startXref_ = 0;
};
