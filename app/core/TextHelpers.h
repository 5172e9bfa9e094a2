// Text helpers of the batch core. Texts are UTF-8.
#pragma once

#include <string>
#include <system_error>

// text with the capitals of the Latin and Cyrillic alphabets made small, so
// two texts that differ only in letter case fold to the same bytes. Byte order
// of folded texts is the order of their letters ignoring case.
std::string FoldCase(const std::string& text);

// value in decimal with leading zeros up to digits digits; longer numbers
// keep all their digits.
std::string ZeroPadded(long long value, int digits);

// count followed by the Russian noun form that agrees with it: one for 1, 21,
// 31, ... (not 11), few for 2-4, 22-24, ... (not 12-14), many otherwise:
// "1 лист", "3 листа", "11 листов".
std::string CountOf(long long count, const char* one, const char* few, const char* many);

// The order a file manager shows names in: letter case ignored, and runs of
// digits compared as numbers ("Лист 2" before "Лист 10"). Names equal in
// that order fall back to their bytes, so the order is total.
bool NaturalLess(const std::string& a, const std::string& b);

// A system error in plain words: "no space left on device".
std::string PlainCause(std::error_code cause);
