// The PDF values true and false.
#pragma once

#include "PDBaseObject.h"

class TvqPDBoolean final : public TvqPDBaseObject {
public:
    explicit TvqPDBoolean(bool value) : value_(value) {}
    TvqPDBoolean(bool value, int32_t number, int32_t generation)
        : TvqPDBaseObject(number, generation), value_(value) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsBoolean(); }
    bool IsBoolean() const override { return true; }
    TvqPDObjectKind Kind() const override { return okBoolean; }

    bool Value() const { return value_; }
    void AppendText(std::string& text) const override { text += value_ ? "true" : "false"; }

    TvqPDObjectPtr Clone() const override {
        return std::make_unique<TvqPDBoolean>(value_, ObjectNumber(), Generation());
    }
    // Takes the value only; a boolean keeps its own number and generation.
    void CopyFrom(const TvqPDBaseObject& source) override {
        value_ = SameKind<TvqPDBoolean>(source).value_;
    }

private:
    bool value_;
};
