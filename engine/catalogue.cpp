// The catalogue's values as the technology levels scale them: attack, shield, hull and speed.

#include "engine/catalogue.h"

#include "textnum/textnum.h"

namespace tavrel {

namespace {

std::int32_t driveLevel(int kind, const Technology& tech) {
    switch (kind) {
        case 1:
            return tech.drive1;
        case 2:
            return tech.drive2;
        default:
            return tech.drive3;
    }
}

// (kind x 0.1 x level + 1) x speed, evaluated left to right in extended precision.
std::int32_t drivenSpeed(std::int32_t kind, std::int32_t level, std::int32_t speed) {
    const Extended factor =
        static_cast<Extended>(kind) * 0.1L * static_cast<Extended>(level) + 1.0L;
    // Unbounded levels can push the product past 32 bits; it saturates instead of changing sign.
    return roundHalfEven32(factor * static_cast<Extended>(speed));
}

double scaled(std::int32_t value, std::int32_t level) {
    const Extended factor = 1.0L + 0.1L * static_cast<Extended>(level);
    return static_cast<double>(static_cast<Extended>(value) * factor);
}

}  // namespace

std::int32_t unitSpeed(int type, const Technology& tech) {
    const UnitStats& s = unitStats[type];
    if (s.upgradedDrive > 0) {
        const std::int32_t level = driveLevel(s.upgradedDrive, tech);
        if (level >= s.upgradeLevel)
            return drivenSpeed(s.upgradedDrive, level, s.upgradedSpeed);
    }
    if (s.drive == 0)
        return s.speed;
    return drivenSpeed(s.drive, driveLevel(s.drive, tech), s.speed);
}

double unitAttack(int type, const Technology& tech) {
    return scaled(unitStats[type].attack, tech.attack);
}
double unitShield(int type, const Technology& tech) {
    return scaled(unitStats[type].shield, tech.shield);
}
double unitHull(int type, const Technology& tech) {
    return scaled(unitStats[type].hull, tech.hull);
}

}  // namespace tavrel
