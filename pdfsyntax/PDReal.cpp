/*
 * Turns a double into PDF number text: to_chars supplies rounded digits and an exponent, and the
 * code then places the decimal point itself.
 */
#include "PDReal.h"

#include <charconv>
#include <cmath>

std::string FormatReal(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";

    // Rounded to 15 significant digits as d.dddddddddddddde[+-]x.
    char buffer[32];
    // The range test below uses the exponent after rounding, so 999999999999999.9 becomes
    // 1.00000000000000e+15 and is written as 1E15.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 14)
                         .ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits += text.substr(2, e - 2);
    // For 1234.5 the text is 1.23450000000000e+03, which leaves the digits 12345 and exponent 3.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus.
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0; // value = d.ddd times 10 to the exponent
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string out = value < 0 ? "-" : "";
    if (exponent >= -4 && exponent <= 14) {
        if (exponent < 0) {
            out += "0.";
            // 0.00123 has exponent -3 and digits 123: two zeros go in after the point.
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            out += digits.substr(0, integerDigits);
            // 1200 has digits 12 and exponent 3, so two zeros fill up its four integer digits.
            if (digits.size() < integerDigits) out.append(integerDigits - digits.size(), '0');
            if (digits.size() > integerDigits) {
                out += '.';
                out += digits.substr(integerDigits);
            }
        }
        return out;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += '.';
        out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
}
