// The catalogue's values as the technology levels scale them: attack, shield, hull and speed.

#include "engine/catalogue.h"

#include "textnum/textnum.h"

namespace tavrel {

namespace {

std::int32_t driveLevel(int kind, const TTech& tech) {
    switch (kind) {
        case 1:
            return tech.B;
        case 2:
            return tech.A;
        default:
            return tech.P;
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

std::int32_t getSpeed(int type, const TTech& tech) {
    const TShipStats& s = shipStats[type];
    if (s.drive2 > 0) {
        const std::int32_t level = driveLevel(s.drive2, tech);
        if (level >= s.drive2Level)
            return drivenSpeed(s.drive2, level, s.speed2);
    }
    if (s.drive == 0)
        return s.speed;
    return drivenSpeed(s.drive, driveLevel(s.drive, tech), s.speed);
}

double getAttack(int type, const TTech& tech) {
    return scaled(shipStats[type].attack, tech.attack);
}
double getShield(int type, const TTech& tech) {
    return scaled(shipStats[type].shield, tech.shield);
}
double getBr(int type, const TTech& tech) {
    return scaled(shipStats[type].br, tech.br);
}

}  // namespace tavrel
