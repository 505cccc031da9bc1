/*
 * Splits a decimal text into sign, leading digits and tail, and adds separators only among the
 * digits.
 */
#include "simbridge/digit_groups.h"

#include <algorithm>

namespace tavrel {

std::string groupDigits(std::string_view number) {
    const std::size_t sign = number.starts_with('-') ? 1 : 0;
    const auto digitsEnd = std::find_if(number.begin() + static_cast<std::ptrdiff_t>(sign),
                                        number.end(), [](char c) { return c < '0' || c > '9'; });
    const auto digits = static_cast<std::size_t>(digitsEnd - number.begin()) - sign;
    std::string text(number.substr(0, sign));
    for (std::size_t i = 0; i < digits; ++i) {
        // With 7 digits, separators go before i = 1 and i = 4; i > 0 keeps 6 digits from starting
        // with one.
        if (i > 0 && (digits - i) % 3 == 0)
            text += kDigitGroupSeparator;
        text += number[sign + i];
    }
    // With no digits, this is everything after the sign.
    text += number.substr(sign + digits);
    return text;
}

}  // namespace tavrel
