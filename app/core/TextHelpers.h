// Text helpers of the batch core. Texts are UTF-8.
#pragma once

#include <string>
#include <system_error>
#include <vector>

// text with the capitals of the Latin and Cyrillic alphabets made small, so
// two texts that differ only in letter case fold to the same bytes. Byte order
// of folded texts is the order of their letters ignoring case.
std::string FoldCase(const std::string& text);

// value in decimal with leading zeros up to digits digits; longer numbers
// keep all their digits.
std::string ZeroPadded(long long value, int digits);

// value in decimal with exactly decimals digits after the point, whatever
// the locale: "12.50".
std::string FixedDecimals(double value, int decimals);

// count followed by the Russian noun form that agrees with it: one for 1, 21,
// 31, ... (not 11), few for 2-4, 22-24, ... (not 12-14), many otherwise:
// "1 лист", "3 листа", "11 листов".
std::string CountOf(long long count, const char* one, const char* few, const char* many);

// The order the system's file manager shows names in: Explorer's on Windows,
// Unicode's collation elsewhere. Letter case is ignored, every alphabet
// keeps its own order ("Ёлка" before "Яблоко"), and runs of digits compare
// as numbers ("Лист 2" before "Лист 10"). Names equal in that order fall
// back to their bytes, so the order is total.
bool NaturalLess(const std::string& a, const std::string& b);

// A system error in plain words: "no space left on device".
std::string PlainCause(std::error_code cause);

// The lines of a list text. A line ends at a carriage return, a line feed or
// both; a break at the very end starts no further line.
std::vector<std::string> SplitLines(const std::string& text);
// The lines as one text, separated by line feeds.
std::string JoinLines(const std::vector<std::string>& lines);
