// A PDF real number, held as a double.
#pragma once

#include "PDBaseObject.h"

class TvqPDReal final : public TvqPDBaseObject {
public:
    explicit TvqPDReal(double value) : value_(value) {}
    TvqPDReal(double value, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), value_(value) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsReal(); }
    bool IsReal() const override { return true; }

    double Value() const { return value_; }
    // Changes the value in place; Modified is left alone.
    void SetValue(double value) { value_ = value; }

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
