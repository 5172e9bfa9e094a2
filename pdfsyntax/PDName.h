// A PDF name. Text is the name without its slash, with "#xx" escapes resolved.
#pragma once

#include <string>

#include "PDBaseObject.h"

// Resolves the escapes of a name as written in a file, once, from left to
// right: "#" and two hexadecimal digits become that byte; any other "#" is
// an ordinary character ("#GG" and a "#" at the end stay as they are).
std::string DecodeName(std::string_view text);
// The text as written after the slash: every byte that is not a regular
// printable character (0x00 to 0x20, 0x7F to 0xFF, the delimiters
// % ( ) / < > [ ] { }, and "#" itself) becomes "#" and two uppercase
// hexadecimal digits, so that DecodeName gives the text back.
std::string EncodeName(std::string_view text);

class TvqPDName final : public TvqPDBaseObject {
public:
    // The text is taken as it is: it is the name itself, escapes already
    // resolved (the lexer decodes what it reads). Decoding here too would
    // turn a copy of "#0C" into a form feed.
    explicit TvqPDName(std::string_view text) : text_(text) {}
    TvqPDName(std::string_view text, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), text_(text) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsName(); }
    bool IsName() const override { return true; }
    TvqPDObjectKind Kind() const override { return okName; }
    // Compares with the name's text byte for byte; the argument is a name's
    // text too, not its written form.
    bool IsNameEqual(std::string_view text) const override;

    const std::string& Text() const { return text_; }
    // "/" followed by EncodeName(Text).
    void AppendText(std::string& text) const override;

    TvqPDObjectPtr Clone() const override;
    void CopyFrom(const TvqPDBaseObject& source) override;

private:
    std::string text_;
};
