// The PDF null object.
#pragma once

#include "PDBaseObject.h"

class TvqPDNull final : public TvqPDBaseObject {
public:
    TvqPDNull() = default;
    TvqPDNull(int32_t number, int32_t generation) : TvqPDBaseObject(number, generation) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsNull(); }
    bool IsNull() const override { return true; }
    TvqPDObjectKind Kind() const override { return okNull; }
    void AppendText(std::string& text) const override { text += "null"; }

    // A clone is always a direct null.
    TvqPDObjectPtr Clone() const override { return std::make_unique<TvqPDNull>(); }
    // There is no value to take over, so the base class does the whole copy.
    void CopyFrom(const TvqPDBaseObject& source) override {
        TvqPDBaseObject::CopyFrom(SameKind<TvqPDNull>(source));
    }
};
