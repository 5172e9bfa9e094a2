// Builds objects from the tokens of a lexer, one object at a time, through a
// two-token window (Current and Next). A number, a generation and R become a
// reference; "[" and "<<" open arrays and dictionaries; a dictionary followed
// by "stream" becomes a stream object whose data window is found through
// /Length and decoded by the filter pipeline. Malformed syntax never raises:
// stray tokens become elements or are skipped, and the end of input ends
// containers silently.
#pragma once

#include <string>
#include <string_view>

#include "Limits.h"
#include "PDBaseObject.h"
#include "PDLexer.h"

class TvqPDDictionary;
class TvqPDDocumentLink;

class TvqPDParser final : public TvqObject {
public:
    // Makes a lexer over the stream, rewinds the stream and reads the first
    // two tokens. The document may be null (objects are then bound to none and
    // nothing is decrypted).
    TvqPDParser(TvqPDDocumentLink* document, bool allowStreams, TvqStreamRef stream);

    // Parses the object that begins at Current; afterwards Current is the
    // first token after it. A non-empty decrypt marker asks for strings to be
    // decrypted with the key of object (number, generation).
    TvqPDObjectPtr GetObject(std::string_view decryptMarker, int generation, int number);
    // Advances the window by one token.
    void Shift();

    TvqPDBaseObject& Current() const { return *current_; }
    TvqPDBaseObject& Next() const { return *next_; }
    TvqPDLexer& Lexer() { return lexer_; }

private:
    TvqPDObjectPtr ParseObject(std::string_view marker, int generation, int number, int depth);
    TvqPDObjectPtr ParseReferenceOrInteger();
    // Passes over the value at the current token (a container with all it
    // holds), without building it.
    void SkipValue();
    TvqPDObjectPtr ParseArray(std::string_view marker, int generation, int number, int depth);
    TvqPDObjectPtr ParseDictionary(std::string_view marker, int generation, int number, int depth);
    // The stream object for the dictionary, or nullptr when it cannot be made.
    TvqPDObjectPtr ParseStream(std::unique_ptr<TvqPDDictionary> dictionary, int generation,
                               int number);
    TvqPDObjectPtr ParseDecryptedString(int generation, int number);
    // How many bytes of stream data stand before the first "endstream" (or
    // "endobj") after dataStart, the line end before the keyword not
    // counted; -1 when the file holds neither.
    static int64_t DataLengthBeforeEnd(TvqBaseStream& source, int64_t dataStart);
    bool Encrypted() const;

    TvqPDDocumentLink* document_;
    TvqPDLexer lexer_;
    TvqPDObjectPtr current_;
    TvqPDObjectPtr next_;
    int inlineImageMode_ = 0;
    bool allowStreams_;
};
