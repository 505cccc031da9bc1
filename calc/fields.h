#pragma once

#include <array>
#include <string>

namespace tavrel::calc {

// The texts of a three-part field (coordinate, distance or time of day), left to right.
using Triple = std::array<std::string, 3>;

}  // namespace tavrel::calc
