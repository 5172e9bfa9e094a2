// A PDF name. Text is the name without its slash, with "#xx" escapes resolved.
#pragma once

#include <string>

#include "PDBaseObject.h"

// Resolves the escapes of a name's text in one pass from left to right: "#"
// and two hexadecimal digits become that byte; a "#" in the last or
// second-to-last position is dropped; any other "#" is dropped together with
// the two bytes after it ("#GGx" gives "x").
std::string DecodeName(std::string_view text);
// The text as written after the slash: the bytes 07 09 0A 0C 0D 20 and
// # % ( ) / < > [ ] { } become "#" and two uppercase hexadecimal digits. A text
// made only of blanks and control characters is written unchanged.
std::string EncodeName(std::string_view text);

class TvqPDName final : public TvqPDBaseObject {
public:
    // The text is decoded (DecodeName) before it is stored.
    explicit TvqPDName(std::string_view text) : text_(DecodeName(text)) {}
    TvqPDName(std::string_view text, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), text_(DecodeName(text)) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsName(); }
    bool IsName() const override { return true; }
    bool IsNameEqual(std::string_view text) const override;

    const std::string& Text() const { return text_; }
    // "/" followed by EncodeName(Text).
    void AppendText(std::string& text) const override;

    TvqPDObjectPtr Clone() const override;
    // Takes the decoded text as it is (no second decoding).
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    std::string text_;
};
