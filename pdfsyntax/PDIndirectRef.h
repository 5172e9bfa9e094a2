// A reference "n g R" to an indirect object. The target's number and
// generation are the reference's own ObjectNumber and Generation.
#pragma once

#include "PDBaseObject.h"

class TvqPDIndirectRef final : public TvqPDBaseObject {
public:
    TvqPDIndirectRef(int32_t number, int32_t generation) : TvqPDBaseObject(number, generation) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsReference(); }
    bool IsReference() const override { return true; }

    TvqPDObjectPtr Clone() const override {
        return std::make_unique<TvqPDIndirectRef>(ObjectNumber(), Generation());
    }
    void CopyFrom(const TvqPDBaseObject& source) override {
        TvqPDBaseObject::CopyFrom(SameKind<TvqPDIndirectRef>(source));
    }
};
