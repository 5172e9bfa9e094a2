// A reference "n g R" to an indirect object. The target's number and
// generation are the reference's own ObjectNumber and Generation.
#pragma once

#include <charconv>

#include "PDBaseObject.h"

class TvqPDIndirectRef final : public TvqPDBaseObject {
public:
    TvqPDIndirectRef(int32_t number, int32_t generation) : TvqPDBaseObject(number, generation) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsReference(); }
    bool IsReference() const override { return true; }
    TvqPDObjectKind Kind() const override { return okReference; }
    // "n 0 R": references are always written with generation 0, since a save
    // renumbers every object it writes with generation 0.
    void AppendText(std::string& text) const override {
        char digits[16];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, ObjectNumber()).ptr);
        text += " 0 R";
    }

    TvqPDObjectPtr Clone() const override {
        return std::make_unique<TvqPDIndirectRef>(ObjectNumber(), Generation());
    }
    void CopyFrom(const TvqPDBaseObject& source) override {
        TvqPDBaseObject::CopyFrom(SameKind<TvqPDIndirectRef>(source));
    }
};
