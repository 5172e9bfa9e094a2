// Writes a whole document as a PDF file: the header (or, for an incremental
// update, a copy of the opened file), the objects reachable from the catalog,
// the information dictionary and the encryption dictionary (each written by
// its own Serialize, which numbers them from 1 in a full rewrite), the
// cross-reference section, the trailer, "startxref" and the end-of-file
// marker. For an encrypted output it builds the /Encrypt dictionary and the
// file identifier. One writer serves one save.
#pragma once

#include <memory>
#include <string>

#include "PDOutputXRef.h"
#include "PlatformStream.h"

class TvqOutputStream;
class TvqPDBaseDoc;
class TvqPDBaseObject;
class TvqPDDictionary;

class TvqPDWriter final : public TvqObject {
public:
    explicit TvqPDWriter(TvqPDBaseDoc& document);
    ~TvqPDWriter() override;

    // Writes the file at the stream's position; a nil stream raises
    // ExInvalidStream, an incremental update of an encrypted output
    // ExUnsupportedEncryption.
    void Write(PlatformStreamPtr stream);

    // The same in steps, for a file written as its pages come: Start writes
    // the header, WriteObject an object with what it reaches that is not
    // written yet, Finish the catalog with what remains, the
    // cross-reference section and the trailer. keepNumbers: objects are
    // written under their numbers in the document (see TvqPDOutputXRef).
    void Start(PlatformStreamPtr stream, bool keepNumbers);
    void WriteObject(TvqPDBaseObject& object);
    void Finish();
    // The output's cross-reference table (nullptr before Write).
    TvqPDOutputXRef* XRef() const { return xref_.get(); }

private:
    // The header text and the comment line of high bytes.
    void WriteHeader();
    // Copies the opened file and prepares the numbering of an update.
    void AppendToOriginal();
    // Whether strings and streams of the output are encrypted: the file was,
    // or the write settings are enabled.
    bool EncryptsOutput();
    // The /Encrypt dictionary of an encrypted output (made, or the document's
    // own brought up to date), with the new file identifier set; nullptr
    // when the output is not encrypted.
    TvqPDDictionary* BuildEncryptDictionary();
    void WriteTrailer(bool incremental);

    std::string endOfFile_ = "%%EOF";
    TvqShareRef<TvqOutputStream> output_;
    PlatformStreamPtr platform_;
    std::unique_ptr<TvqPDOutputXRef> xref_;
    TvqPDBaseDoc& document_;
    // The encryption dictionary of the output, and the document's own.
    TvqPDDictionary* encrypt_ = nullptr;
    TvqPDDictionary* own_ = nullptr;
};
