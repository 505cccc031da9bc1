#pragma once

#include <array>
#include <string>

namespace tavrel::calc {

// The texts of a three-part field (coordinate, distance or time of day), left to right.
using Triple = std::array<std::string, 3>;

// What a computed time shows while an input it comes from cannot be used.
inline constexpr const char* kNoTime = "—";
inline const Triple kNoTimes{kNoTime, kNoTime, kNoTime};

}  // namespace tavrel::calc
