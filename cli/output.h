#pragma once

#include <string>

#include "simbridge/figures.h"

namespace tavrel::cli {

// One JSON object on one line: the 13 figures under their element ids, then the 46 survivor
// figures under their codes ("SH", "SH2", ... "BK2"), all as JSON numbers.
std::string figuresJson(const PageFigures& figures);

}  // namespace tavrel::cli
