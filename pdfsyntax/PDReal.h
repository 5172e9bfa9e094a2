// A PDF real number, held as a double.
#pragma once

#include <string>

#include "PDBaseObject.h"

// The PDF text of a real: 15 significant digits, "." as decimal separator,
// always in plain notation without trailing zeros (0.00009, 1000000000000000.0: whole
// numbers past an integer's range keep a ".0");
// zero, and what is no number, is "0". Locale-independent.
std::string FormatReal(double value);

class TvqPDReal final : public TvqPDBaseObject {
public:
    explicit TvqPDReal(double value) : value_(value) {}
    TvqPDReal(double value, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), value_(value) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsReal(); }
    bool IsReal() const override { return true; }
    TvqPDObjectKind Kind() const override { return okReal; }

    double Value() const { return value_; }
    // Changes the value in place; Modified is left alone.
    void SetValue(double value) { value_ = value; }
    void AppendText(std::string& text) const override { text += FormatReal(value_); }

    TvqPDObjectPtr Clone() const override {
        return std::make_unique<TvqPDReal>(value_, ObjectNumber(), Generation());
    }
    void CopyFrom(const TvqPDBaseObject& source) override {
        value_ = SameKind<TvqPDReal>(source).value_;
        TvqPDBaseObject::CopyFrom(source);
    }

private:
    double value_;
};
