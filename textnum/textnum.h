#pragma once

// Integers read from text, and the roundings that the battle engine and the calculator share.

#include <cfloat>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrel {

// Unit values and shot results are formed with a 64-bit significand and rounded once when stored.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");
using Extended = long double;

// A text that is not an integer in the accepted forms; what() is the message shown to the player.
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(std::string_view text);
};

// Reads a signed 32-bit integer: leading spaces, an optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X", and nothing after them. Hexadecimal
// values up to FFFFFFFF are taken as the 32-bit pattern.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// As tryStrToInt, but a failure throws ConversionError.
std::int32_t strToInt(std::string_view text);

// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
std::int64_t roundHalfEven(Extended value);

// Nearest integer in the 32-bit range, halves to even; values beyond it saturate.
std::int32_t roundHalfEven32(Extended value);

// Toward zero.
std::int64_t truncateTowardZero(Extended value);

}  // namespace tavrel
