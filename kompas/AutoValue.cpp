/*
 * Checks the kind of a value before handing it out, and spells the kinds of a call as a short text
 * by which a call's shape can be matched.
 */
#include "AutoValue.h"

#include "AutomationError.h"
#include "WideString.h"

namespace {
const char* KindName(AutoKind kind) {
    switch (kind) {
    case akEmpty:
        return "nothing";
    case akBool:
        return "a boolean";
    case akInt:
        return "an integer";
    case akString:
        return "a string";
    case akObject:
        return "an object";
    }
    return "an unknown value";
}
} // namespace

AutoValue AutoValue::String(std::string_view utf8) {
    return Wide(Utf8ToUtf16(utf8));
}

// Mapping null to akEmpty here means that a value made this way with kind akObject holds a real
// reference.
AutoValue AutoValue::Object(AutoObjectRef object) {
    return object ? Of<AutoObjectRef>(std::move(object)) : AutoValue();
}

AutoValue AutoValue::Boxed() const {
    AutoValue copy = *this;
    copy.boxed_ = true;
    return copy;
}

// T must be the alternative at the position of kind in Holder; otherwise the check passes and
// std::get throws std::bad_variant_access instead of EAutomationError.
template <typename T> const T& AutoValue::Get(AutoKind kind) const {
    if (Kind() != kind)
        throw EAutomationError(std::string("Type mismatch: expected ") + KindName(kind) + ", got " +
                               KindName(Kind()));
    return std::get<T>(value_);
}

std::int16_t AutoValue::AsRawBool() const {
    return Get<std::int16_t>(akBool);
}
std::int32_t AutoValue::AsInt() const {
    return Get<std::int32_t>(akInt);
}
std::string AutoValue::AsString() const {
    return Utf16ToUtf8(AsWide());
}
const std::u16string& AutoValue::AsWide() const {
    return Get<std::u16string>(akString);
}
const AutoObjectRef& AutoValue::AsObject() const {
    return Get<AutoObjectRef>(akObject);
}

std::string CallSignature(const std::vector<AutoValue>& args, AutoKind result) {
    // Indexed by AutoKind, so the letters follow its order: one akInt argument with an akObject
    // result gives "i>o". Boxing hides the argument's own kind.
    static const char kLetters[] = "ebiso";
    std::string signature;
    for (const AutoValue& arg : args)
        signature += arg.IsBoxed() ? 'v' : kLetters[arg.Kind()];
    return signature + ">" + (result == akEmpty ? "" : std::string(1, kLetters[result]));
}
