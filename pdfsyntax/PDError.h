// The lexer's marker for a malformed delimiter (a lone ">", "{" or "}").
#pragma once

#include "PDBaseObject.h"

class TvqPDError final : public TvqPDBaseObject {
public:
    TvqPDError() : TvqPDBaseObject(0, 0) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsError(); }
    bool IsError() const override { return true; }
    TvqPDObjectKind Kind() const override { return okError; }

    TvqPDObjectPtr Clone() const override { return std::make_unique<TvqPDError>(); }
    void CopyFrom(const TvqPDBaseObject& source) override {
        TvqPDBaseObject::CopyFrom(SameKind<TvqPDError>(source));
    }
};
