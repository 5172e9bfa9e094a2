// A PDF string. RawText holds a literal string's bytes with its escapes
// resolved, or a hex string's digits as they stood between the angle brackets
// (whitespace removed, letter case kept); Text gives the decoded bytes.
// Eight-bit texts of this program are UTF-8; Unicode strings in PDF are UTF-16.
#pragma once

#include <string>

#include "PDBaseObject.h"

class TvqPDString final : public TvqPDBaseObject {
public:
    TvqPDString(std::string rawText, bool isHex) : rawText_(std::move(rawText)), isHex_(isHex) {}
    TvqPDString(std::string rawText, bool isHex, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), rawText_(std::move(rawText)), isHex_(isHex) {}
    // A hex string "FEFF" followed by the UTF-16 code units of a UTF-8 text,
    // four uppercase digits each (invalid UTF-8 becomes U+FFFD).
    static std::unique_ptr<TvqPDString> CreateUnicode(std::string_view text);
    // A text string for readers of any version: a literal string when the
    // UTF-8 text is plain ASCII, else CreateUnicode's.
    static std::unique_ptr<TvqPDString> CreateText(std::string_view text);
    // A hex string of the bytes, two uppercase digits per byte.
    static std::unique_ptr<TvqPDString> CreateHex(std::string_view bytes);

    static bool Matches(const TvqPDBaseObject& object) { return object.IsString(); }
    bool IsString() const override { return true; }
    TvqPDObjectKind Kind() const override { return okString; }

    const std::string& RawText() const { return rawText_; }
    bool IsHex() const { return isHex_; }
    // The decoded value: RawText for a literal string, or for a hex string
    // holding anything other than hexadecimal digits; for a hex string starting
    // with FEFF its UTF-16 text as UTF-8; otherwise its bytes.
    std::string Text() const;
    // The string's bytes: RawText for a literal string; for a hex string its
    // digits taken in pairs (an odd count ends with a 0 digit, a pair that is
    // not hexadecimal gives a zero byte), with no text conversion.
    std::string Bytes() const;
    // A literal string as "(" + RawText + ")" with backspace, tab, line feed,
    // form feed, carriage return, "(", ")" and backslash escaped by a
    // backslash; a hex string as "<" + RawText + ">".
    void AppendText(std::string& text) const override;

    TvqPDObjectPtr Clone() const override;
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    std::string rawText_;
    bool isHex_;
};
