// Turns the bytes of a PDF file (or of a window of one) into tokens: numbers,
// names, strings, true/false/null, commands (keywords and the delimiters
// "[", "]", "<<", ">>"), error markers for malformed delimiters, and an
// end-of-input marker. It never raises on bad syntax; errors of the byte
// stream propagate.
//
// The lexer holds a share of its input stream and reads it byte by byte with
// one byte of look-ahead, starting at the stream's current position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Limits.h"
#include "PDBaseObject.h"
#include "Stream.h"

class TvqPDLexer final : public TvqObject {
public:
    // Names and keywords may be longer than the 127 bytes PDF allows and are
    // kept whole, up to vqLimits::kMaxWordLength bytes; a longer run is read
    // to its end and gives an error token.

    explicit TvqPDLexer(TvqStreamRef stream) : stream_(std::move(stream)) {}

    // The next token, owned by the caller; a TvqPDEOF at the end of input.
    TvqPDObjectPtr NextToken();
    // Reads up to and including the next line end (LF, CR, or CR LF).
    void SkipLine();
    int64_t Position() { return stream_->Position(); }
    // Moves to an absolute position of the underlying platform stream.
    void Seek(int64_t position) { stream_->Seek(position, SeekOrigin::soBeginning); }
    // One raw byte, -1 at the end.
    int ReadByte() { return stream_->ReadByte(); }
    TvqStream* Stream() const { return stream_.get(); }

    // Character classes of PDF syntax; -1 (end of input) is in none of them.
    static bool IsWhitespace(int byte);
    static bool IsDelimiter(int byte);
    // Neither whitespace nor delimiter (bytes 0x80 to 0xFF included).
    static bool IsRegular(int byte);

private:
    TvqPDObjectPtr ReadNumber(int first);
    // Collects regular bytes into buffer_ (after what it holds already);
    // false when the run exceeded vqLimits::kMaxWordLength (read to its end anyway).
    bool ReadWord();
    TvqPDObjectPtr ReadName();
    TvqPDObjectPtr ReadKeyword(int first);
    TvqPDObjectPtr ReadLiteralString();
    TvqPDObjectPtr ReadHexString();

    TvqStreamRef stream_;
    // Bytes of the token being read, reused from token to token.
    std::string buffer_;
};
