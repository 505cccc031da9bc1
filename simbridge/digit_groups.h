#pragma once

// Numbers as people read them: the digits of the whole part in groups of three, joined by a
// no-break space, so that a number is never broken across two lines. Only the texts for people
// group their numbers; the page statements, the JSON and the tab-separated report stay plain.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// The no-break space between the groups (UTF-8).
inline constexpr std::string_view kDigitGroupSeparator = "\xC2\xA0";

// number, a decimal text as the formatters here write it (an optional "-", digits, then anything
// else: the separator and the fraction), with the digits before the first other character
// grouped in threes: "1234567,5" gives "1 234 567,5". A text that does not start with a digit
// after the sign comes back as it is.
std::string groupDigits(std::string_view number);

inline std::string groupedInteger(std::int64_t value) {
    return groupDigits(std::to_string(value));
}

}  // namespace tavrel
