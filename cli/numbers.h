#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace tavrel::cli {

// A plain decimal number from min to max and nothing else: no sign, no blanks, no hex.
template <class T>
std::optional<T> parseNumber(std::string_view text, T min, T max) {
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

}  // namespace tavrel::cli
