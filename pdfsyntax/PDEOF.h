// The lexer's marker for the end of its input.
#pragma once

#include "PDBaseObject.h"

class TvqPDEOF final : public TvqPDBaseObject {
public:
    TvqPDEOF() : TvqPDBaseObject(0, 0) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsEOF(); }
    bool IsEOF() const override { return true; }
    TvqPDObjectKind Kind() const override { return okEOF; }

    TvqPDObjectPtr Clone() const override { return std::make_unique<TvqPDEOF>(); }
    void CopyFrom(const TvqPDBaseObject& source) override {
        TvqPDBaseObject::CopyFrom(SameKind<TvqPDEOF>(source));
    }
};
