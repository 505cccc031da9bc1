#include "calc/flighttime.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "textnum/textnum.h"

namespace tavrel::calc {

std::int64_t distanceFigure(std::int64_t d1, std::int64_t d2, std::int64_t d3) {
    if (d1 > 0)
        return 20000000 * d1;
    if (d2 > 0)
        return 2700000 + 95000 * d2;
    if (d3 > 0)
        return 1000000 + 5000 * d3;
    return 5000;
}

std::int64_t flightSeconds(std::int64_t figure, std::int32_t slowest, std::int32_t percent) {
    // The percentage divides first, so a zero there is reported before anything about the speed.
    if (percent == 0)
        throw FloatError(kDivisionByZero);
    const Extended scale = Extended{35000} / static_cast<Extended>(percent);
    if (slowest == 0)
        throw FloatError(kDivisionByZero);
    const Extended ratio = static_cast<Extended>(figure) / static_cast<Extended>(slowest);
    if (ratio < 0)
        throw FloatError(kInvalidOperation);
    return roundHalfEven(scale * std::sqrt(ratio) + 10);
}

Hms splitSeconds(std::int64_t seconds) {
    Hms r;
    r.h = seconds / 3600;  // integer division truncates toward zero, also for negative times
    const std::int64_t rest = seconds - 3600 * r.h;
    r.m = rest / 60;
    r.s = rest - 60 * r.m;
    return r;
}

Triple flightTimeTexts(std::int64_t seconds) {
    const Hms hms = splitSeconds(seconds);
    Triple texts{std::to_string(hms.h), std::to_string(hms.m), std::to_string(hms.s)};
    for (std::string& t : texts) {
        if (t.size() < 2)
            t.insert(t.begin(), '0');
    }
    return texts;
}

std::int32_t unitSpeed(int type, const DriveLevels& levels) {
    Technology tech;
    tech.drive1 = levels.byKind[0];
    tech.drive2 = levels.byKind[1];
    tech.drive3 = levels.byKind[2];
    return tavrel::unitSpeed(type, tech);
}

Triple computeFlightTime(const FlightInputs& in) {
    // Distance parts, wide so that the magnitude of -2147483648 stays positive.
    const std::int64_t d1 = std::llabs(strToInt(in.distance[0]));
    const std::int64_t d2 = std::llabs(strToInt(in.distance[1]));
    const std::int64_t d3 = std::llabs(strToInt(in.distance[2]));

    const std::int32_t percent = strToInt(in.percent);

    DriveLevels levels;
    for (std::size_t k = 0; k < levels.byKind.size(); ++k)
        levels.byKind[k] = strToInt(in.drive[k]);

    // Slowest ticked unit type; equal speeds keep the first.
    std::int32_t slowest = kNoUnitSpeed;
    for (int i = 0; i < kNamedTypeCount; ++i) {
        if (!in.ticked[static_cast<std::size_t>(i)])
            continue;
        const std::int32_t s = unitSpeed(i + 1, levels);
        if (s < slowest)
            slowest = s;
    }

    // Distance figure and flight seconds.
    const std::int64_t t = flightSeconds(distanceFigure(d1, d2, d3), slowest, percent);

    // Field texts.
    return flightTimeTexts(t);
}

}  // namespace tavrel::calc
