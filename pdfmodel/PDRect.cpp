/*
 * Reads four numbers from a PDF array once, at construction; each later set goes to the stored
 * double and to the array's element, which keeps its numeric type.
 */
#include "PDRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "PDArray.h"
#include "PDInteger.h"
#include "PDReal.h"

namespace {

double NumberValue(const TvqPDBaseObject* object) {
    if (!object) return 0.0;
    if (const auto* integer = object->As<TvqPDInteger>()) return integer->Value();
    if (const auto* real = object->As<TvqPDReal>()) return real->Value();
    return 0.0;
}

// Nearest integer, halves to even, held within the range of a PDF integer.
int32_t RoundedInteger(double value) {
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    // Clamping lets NaN through and casting it would be undefined, so it is caught first; 2.5
    // gives 2, 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(value, kLow, kHigh)));
}

} // namespace

TvqPDRect::TvqPDRect(TvqPDArray* array) : array_(array) {
    for (int i = 0; i < 4; ++i)
        values_[i] = NumberValue(array ? array->Item(i) : nullptr);
}

// The copy starts unchanged; a later Set on either reaches the shared array but not the other's
// values.
TvqPDRect::TvqPDRect(const TvqPDRect& other) : TvqObject(), array_(other.array_) {
    for (int i = 0; i < 4; ++i)
        values_[i] = other.values_[i];
}

void TvqPDRect::Set(int index, double value) {
    values_[index] = value;
    changed_ = true;
    if (!array_) return;
    // Given 10.6, an integer element receives 11 while values_ keeps 10.6.
    TvqPDBaseObject* element = array_->Item(index);
    if (!element) return;
    if (auto* real = element->As<TvqPDReal>())
        real->SetValue(value);
    else if (auto* integer = element->As<TvqPDInteger>())
        integer->SetValue(RoundedInteger(value));
}
