// Integers read from text, with the errors of text that is not one, and the roundings of the
// figures.

#include "textnum/textnum.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace tavrel {

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error("''" + std::string(text) + "'' is not a valid integer value") {}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    // Accumulate in 64 bits and stop as soon as the magnitude leaves what the form allows.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16u : 10u) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }

    // A hexadecimal value is a 32-bit pattern; a sign in front of it negates that pattern.
    const auto pattern = static_cast<std::uint32_t>(magnitude);
    const std::uint32_t bits = negative ? 0u - pattern : pattern;
    return static_cast<std::int32_t>(bits);
}

std::int32_t strToInt(std::string_view text) {
    if (auto value = tryStrToInt(text))
        return *value;
    throw ConversionError(text);
}

std::int64_t roundHalfEven(Extended value) {
    // The default floating-point environment rounds to nearest with ties to even.
    return std::llrint(value);
}

std::int32_t roundHalfEven32(Extended value) {
    const Extended r = std::rint(value);
    if (!(r >= static_cast<Extended>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (r > static_cast<Extended>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

std::int64_t truncateTowardZero(Extended value) {
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace tavrel
