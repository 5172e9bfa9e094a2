// A PDF integer (32 bits, as the lexer keeps the low 32 bits of what it reads).
#pragma once

#include <charconv>

#include "PDBaseObject.h"

class TvqPDInteger final : public TvqPDBaseObject {
public:
    explicit TvqPDInteger(int32_t value) : value_(value) {}
    TvqPDInteger(int32_t value, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), value_(value) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsInteger(); }
    bool IsInteger() const override { return true; }
    TvqPDObjectKind Kind() const override { return okInteger; }

    int32_t Value() const { return value_; }
    // Changes the value in place; Modified is left alone.
    void SetValue(int32_t value) { value_ = value; }
    // Decimal, "-" for negative values, no leading zeros.
    void AppendText(std::string& text) const override {
        char digits[16];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value_).ptr);
    }

    TvqPDObjectPtr Clone() const override {
        return std::make_unique<TvqPDInteger>(value_, ObjectNumber(), Generation());
    }
    void CopyFrom(const TvqPDBaseObject& source) override {
        value_ = SameKind<TvqPDInteger>(source).value_;
        TvqPDBaseObject::CopyFrom(source);
    }

private:
    int32_t value_;
};
