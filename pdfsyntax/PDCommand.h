// A keyword or delimiter the lexer read ("obj", "R", "[", "<<", operators).
// Commands carry number and generation 0.
#pragma once

#include <string>

#include "PDBaseObject.h"

class TvqPDCommand final : public TvqPDBaseObject {
public:
    explicit TvqPDCommand(std::string text) : TvqPDBaseObject(0, 0), text_(std::move(text)) {}

    static bool Matches(const TvqPDBaseObject& object) { return object.IsCommand(); }
    bool IsCommand() const override { return true; }
    TvqPDObjectKind Kind() const override { return okCommand; }
    bool IsCommandEqual(std::string_view text) const override { return text_ == text; }

    const std::string& Text() const { return text_; }

    TvqPDObjectPtr Clone() const override { return std::make_unique<TvqPDCommand>(text_); }
    void CopyFrom(const TvqPDBaseObject& source) override {
        // The kind check runs first, so a source of another kind raises before anything changes.
        text_ = SameKind<TvqPDCommand>(source).text_;
        TvqPDBaseObject::CopyFrom(source);
    }

private:
    std::string text_;
};
