// A PDF rectangle: Left, Bottom, Right, Top as the four elements of the array
// stand, not normalised (Right may be smaller than Left). A rectangle bound to
// an array writes every value it is given back into that array.
#pragma once

#include "PDBaseObject.h"

class TvqPDArray;

class TvqPDRect final : public TvqObject {
public:
    // A rectangle without an array: all four values -1.
    TvqPDRect() = default;
    // Takes element i (resolved) as a number; a missing or non-numeric element
    // counts as 0. The array stays bound.
    explicit TvqPDRect(TvqPDArray* array);
    // The same values, bound to the same array.
    TvqPDRect(const TvqPDRect& other);
    TvqPDRect& operator=(const TvqPDRect&) = delete;

    double Left() const { return values_[0]; }
    double Bottom() const { return values_[1]; }
    double Right() const { return values_[2]; }
    double Top() const { return values_[3]; }
    void SetLeft(double value) { Set(0, value); }
    void SetBottom(double value) { Set(1, value); }
    void SetRight(double value) { Set(2, value); }
    void SetTop(double value) { Set(3, value); }

    // Without width or height: no page can be shown in it.
    bool IsEmpty() const { return Left() == Right() || Bottom() == Top(); }

    TvqPDArray* Array() const { return array_; }
    bool Changed() const { return changed_; }

private:
    // Stores the value and writes it into the bound array's element: a real
    // element takes it as it is, an integer element rounded to the nearest
    // (halves to even).
    void Set(int index, double value);

    double values_[4] = {-1.0, -1.0, -1.0, -1.0};
    TvqPDArray* array_ = nullptr;
    bool changed_ = false;
};
