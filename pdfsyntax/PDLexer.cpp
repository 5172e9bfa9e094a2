#include "PDLexer.h"

#include <array>

#include "PDBoolean.h"
#include "PDCommand.h"
#include "PDEOF.h"
#include "PDError.h"
#include "PDInteger.h"
#include "PDName.h"
#include "PDNull.h"
#include "PDReal.h"
#include "PDString.h"

namespace {

enum CharClass : uint8_t { ccRegular, ccWhitespace, ccDelimiter };

constexpr std::array<CharClass, 256> kClasses = [] {
    std::array<CharClass, 256> classes{};
    for (int c : {0x00, 0x09, 0x0A, 0x0C, 0x0D, 0x20})
        classes[c] = ccWhitespace;
    for (char c : std::string_view("%()/<>[]{}"))
        classes[static_cast<uint8_t>(c)] = ccDelimiter;
    return classes;
}();

CharClass ClassOf(int byte) {
    return kClasses[static_cast<uint8_t>(byte)];
}

bool IsDigit(int byte) {
    return byte >= '0' && byte <= '9';
}

} // namespace

bool TvqPDLexer::IsWhitespace(int byte) {
    return byte >= 0 && ClassOf(byte) == ccWhitespace;
}
bool TvqPDLexer::IsDelimiter(int byte) {
    return byte >= 0 && ClassOf(byte) == ccDelimiter;
}
bool TvqPDLexer::IsRegular(int byte) {
    return byte >= 0 && ClassOf(byte) == ccRegular;
}

TvqPDObjectPtr TvqPDLexer::NextToken() {
    TvqStream& in = *stream_;
    int c;
    for (;;) {
        c = in.ReadByte();
        if (c < 0) return std::make_unique<TvqPDEOF>();
        if (ClassOf(c) == ccWhitespace) continue;
        if (c != '%') break;
        // A comment runs to the next CR or LF, which it includes.
        do {
            c = in.ReadByte();
        } while (c >= 0 && c != '\r' && c != '\n');
        if (c < 0) return std::make_unique<TvqPDEOF>();
    }

    if (c == '-' || c == '.' || IsDigit(c)) return ReadNumber(c);
    switch (c) {
    case '(':
        return ReadLiteralString();
    case '/':
        return ReadName();
    case '<':
        if (in.PeekByte() != '<') return ReadHexString();
        in.ReadByte();
        return std::make_unique<TvqPDCommand>("<<");
    case '>':
        // A lone ">" is an error; the byte after it stays for the next token.
        if (in.PeekByte() != '>') return std::make_unique<TvqPDError>();
        in.ReadByte();
        return std::make_unique<TvqPDCommand>(">>");
    case '[':
        return std::make_unique<TvqPDCommand>("[");
    case ']':
        return std::make_unique<TvqPDCommand>("]");
    case '{':
    case '}':
        return std::make_unique<TvqPDError>();
    default:
        return ReadKeyword(c);
    }
}

TvqPDObjectPtr TvqPDLexer::ReadNumber(int first) {
    // Deliberately lenient, as files in the wild need: a lone "-" is 0, a "-"
    // inside the fraction is skipped, and a second "." starts a new number.
    TvqStream& in = *stream_;
    bool negative = first == '-';
    // Unsigned, so that a long run of digits wraps instead of overflowing;
    // the magnitude is kept beside it.
    uint64_t integer = IsDigit(first) ? static_cast<uint64_t>(first - '0') : 0;
    double magnitude = static_cast<double>(integer);
    bool real = first == '.';
    if (!real) {
        while (IsDigit(in.PeekByte())) {
            const int digit = in.ReadByte() - '0';
            integer = integer * 10 + static_cast<uint64_t>(digit);
            magnitude = magnitude * 10 + digit;
        }
        if (in.PeekByte() == '.') {
            in.ReadByte();
            real = true;
        }
    }
    if (real) {
        // The integer part counts with its low 32 bits, read as signed.
        double value = static_cast<int32_t>(static_cast<uint32_t>(integer));
        double scale = 0.1;
        for (int next = in.PeekByte(); IsDigit(next) || next == '-'; next = in.PeekByte()) {
            in.ReadByte();
            if (next == '-') continue;
            value += (next - '0') * scale;
            scale *= 0.1;
        }
        return std::make_unique<TvqPDReal>(negative ? -value : value);
    }
    // A number no 32 bits can hold, even unsigned as file offsets are
    // written, is no integer a file means (a damaged /Count of 9999999999):
    // it is kept as the real it stands for, not wrapped to a smaller one.
    if (magnitude >= 4294967296.0)
        return std::make_unique<TvqPDReal>(negative ? -magnitude : magnitude);
    uint64_t result = negative ? 0 - integer : integer;
    // 2^32 - 1 reads as 0; otherwise the low 32 bits are kept.
    if (result == 0xFFFFFFFFu) result = 0;
    return std::make_unique<TvqPDInteger>(static_cast<int32_t>(static_cast<uint32_t>(result)));
}

bool TvqPDLexer::ReadWord() {
    TvqStream& in = *stream_;
    bool fits = true;
    while (IsRegular(in.PeekByte())) {
        char c = static_cast<char>(in.ReadByte());
        if (buffer_.size() < vqLimits::kMaxWordLength)
            buffer_ += c;
        else
            fits = false;
    }
    return fits;
}

TvqPDObjectPtr TvqPDLexer::ReadName() {
    buffer_.clear();
    if (!ReadWord()) return std::make_unique<TvqPDError>();
    // A name is decoded here, once: the objects made from it later take its
    // text as it is. Files from before name escapes are read by the same
    // rule: their content streams are carried as they stand into copies
    // that are read with escapes, so a resource name must decode as the
    // content's "/Im#41 Do" will; a "#" without two hexadecimal digits after
    // it stays a character either way.
    return std::make_unique<TvqPDName>(DecodeName(buffer_));
}

TvqPDObjectPtr TvqPDLexer::ReadKeyword(int first) {
    buffer_.assign(1, static_cast<char>(first));
    if (!ReadWord()) return std::make_unique<TvqPDError>();
    if (buffer_ == "true") return std::make_unique<TvqPDBoolean>(true);
    if (buffer_ == "false") return std::make_unique<TvqPDBoolean>(false);
    if (buffer_ == "null") return std::make_unique<TvqPDNull>();
    return std::make_unique<TvqPDCommand>(buffer_);
}

namespace {

// What the escape "\c" of a literal string stands for: a byte, -1 for a line
// break that is left out (after a carriage return a line feed is consumed
// too), -2 for the end of the input. Octal digits take up to two more.
int Unescaped(int c, TvqStream& in) {
    switch (c) {
    case -1:
        return -2;
    case '\r':
        if (in.PeekByte() == '\n') in.ReadByte();
        return -1;
    case '\n':
        return -1;
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        break;
    }
    if (c < '0' || c > '7') return c; // any other escaped byte stands for itself ("\(" too)
    int code = c - '0';
    for (int digits = 1; digits < 3; ++digits) {
        const int next = in.PeekByte();
        if (next < '0' || next > '7') break;
        code = code * 8 + (in.ReadByte() - '0');
    }
    return code & 0xFF;
}

} // namespace

TvqPDObjectPtr TvqPDLexer::ReadLiteralString() {
    TvqStream& in = *stream_;
    buffer_.clear();
    int depth = 1;
    for (int c = in.ReadByte(); c >= 0; c = in.ReadByte()) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) break;
        } else if (c == '\\') {
            c = Unescaped(in.ReadByte(), in);
            if (c == -2) break;
            if (c == -1) continue;
        }
        buffer_ += static_cast<char>(c);
    }
    return std::make_unique<TvqPDString>(buffer_, false);
}

TvqPDObjectPtr TvqPDLexer::ReadHexString() {
    // Whitespace is dropped; every other byte is kept as it stands, digit or
    // not (TvqPDString::Text decides what it means).
    TvqStream& in = *stream_;
    buffer_.clear();
    for (int c = in.ReadByte(); c >= 0 && c != '>'; c = in.ReadByte())
        if (ClassOf(c) != ccWhitespace) buffer_ += static_cast<char>(c);
    return std::make_unique<TvqPDString>(buffer_, true);
}

void TvqPDLexer::SkipLine() {
    TvqStream& in = *stream_;
    for (int c = in.ReadByte(); c >= 0; c = in.ReadByte()) {
        if (c == '\n') return;
        if (c == '\r') {
            if (in.PeekByte() == '\n') in.ReadByte();
            return;
        }
    }
}
