// A value exchanged with an automation server: nothing, an automation boolean
// (16 bits, -1 for true), a 32-bit integer, a string or an object. Strings are
// held as UTF-16, as they travel, and offered in our UTF-8. A value can be
// marked to travel boxed in an automation variant, for members that take one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class AutoObject;
using AutoObjectRef = std::shared_ptr<AutoObject>;

enum AutoKind { akEmpty, akBool, akInt, akString, akObject };

class AutoValue {
public:
    AutoValue() = default;

    static AutoValue Bool(bool value) { return RawBool(value ? -1 : 0); }
    // A boolean exactly as the server sent it.
    static AutoValue RawBool(std::int16_t value) { return Of<std::int16_t>(value); }
    static AutoValue Int(std::int32_t value) { return Of<std::int32_t>(value); }
    static AutoValue String(std::string_view utf8);
    static AutoValue Wide(std::u16string value) { return Of<std::u16string>(std::move(value)); }
    // An object; a null reference gives the empty value.
    static AutoValue Object(AutoObjectRef object);

    // A copy that travels inside an automation variant.
    AutoValue Boxed() const;
    bool IsBoxed() const { return boxed_; }

    AutoKind Kind() const { return static_cast<AutoKind>(value_.index()); }

    // The accessors raise EAutomationError when the value is of another kind.
    bool AsBool() const { return AsRawBool() != 0; } // any non-zero value is true
    std::int16_t AsRawBool() const;
    std::int32_t AsInt() const;
    std::string AsString() const;
    const std::u16string& AsWide() const;
    const AutoObjectRef& AsObject() const;

private:
    // The alternatives are in the order of AutoKind.
    using Holder =
        std::variant<std::monostate, std::int16_t, std::int32_t, std::u16string, AutoObjectRef>;
    // Built in place: moving a whole variant makes GCC 12 warn falsely about
    // its string alternative.
    template <typename T, typename V> static AutoValue Of(V&& value) {
        AutoValue result;
        result.value_.template emplace<T>(std::forward<V>(value));
        return result;
    }
    template <typename T> const T& Get(AutoKind kind) const;

    Holder value_;
    bool boxed_ = false;
};

// The kinds of a call's arguments and of its result, one letter each: e empty,
// b boolean, i integer, s string, o object, v any boxed argument; for example
// "ssii>i" or "v>o" (no letter after ">": no result).
std::string CallSignature(const std::vector<AutoValue>& args, AutoKind result);
