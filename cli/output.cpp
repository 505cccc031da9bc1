#include "cli/output.h"

#include <array>
#include <cstdint>

namespace tavrel::cli {

std::string figuresJson(const PageFigures& f) {
    // The decimal form never has an exponent, a leading "+" or a bare "." - always a JSON number.
    const std::array<std::int64_t, 12> integers{
        f.win,      f.loos,     f.draw,     f.scrapT,   f.scrapK,     f.scrapKoll,
        f.attLoseT, f.attLoseK, f.defLoseT, f.defLoseK, f.attLoseAll, f.defLoseAll};
    std::string json = "{\"steps\":" + formatDecimal(f.steps, ".");
    for (std::size_t i = 0; i < integers.size(); ++i)
        json += ",\"" + std::string(kFigureIds[i + 1]) + "\":" + std::to_string(integers[i]);
    for (int t = 1; t <= kTypeCount; ++t) {
        const std::string code(shipCode[t]);
        json += ",\"" + code + "\":" + formatDecimal(f.survivors1[t], ".");
        json += ",\"" + code + "2\":" + formatDecimal(f.survivors2[t], ".");
    }
    json += "}";
    return json;
}

}  // namespace tavrel::cli
