#include "PDReal.h"

#include <charconv>
#include <cmath>

std::string FormatReal(double value) {
    // PDF knows no exponents nor values beyond the reals: "1E-5" or "NAN"
    // would be read as a stray word, not as a number.
    if (!std::isfinite(value) || value == 0) return "0";

    // Rounded to 15 significant digits as d.dddddddddddddde[+-]x.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                   std::chars_format::scientific, 14)
                         .ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t e = text.find('e');
    std::string digits;
    digits += text[0];
    digits += text.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string_view exponentText = text.substr(e + 1);
    if (exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0; // value = d.ddd times 10 to the exponent
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // Always in plain notation, the digits placed by the exponent.
    std::string out = value < 0 ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const size_t integerDigits = static_cast<size_t>(exponent) + 1;
    out += digits.substr(0, integerDigits);
    if (digits.size() < integerDigits) out.append(integerDigits - digits.size(), '0');
    if (digits.size() > integerDigits) {
        out += '.';
        out += digits.substr(integerDigits);
    } else if (std::fabs(value) >= 2147483648.0) {
        // Whole digits past what an integer holds must still read as a real:
        // readers refuse, or wrap, integers that large.
        out += ".0";
    }
    return out;
}
