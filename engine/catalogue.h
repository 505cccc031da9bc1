#pragma once

// The unit catalogue: every unit type's code, name, costs, combat values, drives and rapid fire,
// and what the technology levels make of them.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/game_rules.h"

namespace tavrel {

// Unit types run 1..23; index 0 of every per-type table is unused so that a type indexes directly.
inline constexpr int kTypeCount = 23;
inline constexpr int kNamedTypeCount = 14;                // types with a display name, 1..14
inline constexpr int kRapidFireTypes = kLastDefenceType;  // domes have no row or column

inline constexpr std::int32_t kDefenceSpeed = 500000000;
inline constexpr std::int32_t kSmallDomeSpeed = 500000001;  // kSmallDomeType
inline constexpr std::int32_t kLargeDomeSpeed = 500000002;  // kLargeDomeType

// The attacker sends ships only: no energy drones (11), no defences or domes (16..23). Counts of
// those types never reach a battle on side 1, so readers, links and forms leave them out alike.
inline constexpr bool attackerMaySend(int type) {
    return type != 11 && type <= kLastShipType;
}

// One catalogue row: the battle and cost values of a unit type.
struct UnitStats {
    std::int32_t hull;           // hull points
    std::int32_t shield;         // shield points
    std::int32_t attack;         // damage of one shot
    std::int32_t speed;          // base speed, or the fixed speed of a type without a drive
    std::int32_t upgradedSpeed;  // speed with the upgraded drive, 0 where there is none
    std::int32_t drive;          // drive kind 1, 2 or 3; 0 = no drive
    std::int32_t upgradedDrive;  // kind of the upgraded drive; 0 = none
    std::int32_t upgradeLevel;   // level of the upgraded drive's kind from which it applies
    std::int32_t costT;          // cost in the first resource
    std::int32_t costK;          // cost in the second resource
};

// clang-format off
inline constexpr std::array<UnitStats, kTypeCount + 1> unitStats{{
    // upSpd, upDrv, lvl: upgradedSpeed, upgradedDrive, upgradeLevel
    //  hull  shield  attack      speed   upSpd  drv upDrv   lvl    costT    costK
    {      0,      0,      0,         0,      0,   0,    0,    0,       0,       0},  // (unused)
    {    400,     10,      5,      5000,  10000,   1,    2,    5,    2000,    2000},  //  1 SH
    {   1200,     25,      5,      7500,      0,   1,    0,    0,    6000,    6000},  //  2 TR
    {    400,     10,     50,     12500,      0,   1,    0,    0,    3000,    1000},  //  3 I
    {   1000,     25,    150,     10000,      0,   2,    0,    0,    6000,    4000},  //  4 SHT
    {   2700,     50,    400,     15000,      0,   2,    0,    0,   20000,    7000},  //  5 KORV
    {   6000,    200,   1000,     10000,      0,   3,    0,    0,   45000,   15000},  //  6 FR
    {   3000,    100,     50,      2500,      0,   2,    0,    0,   10000,   20000},  //  7 PP
    {   1600,     10,      1,      2000,      0,   1,    0,    0,   10000,    6000},  //  8 KOL
    {    100,      0,      0, 100000000,      0,   1,    0,    0,       0,    1000},  //  9 RZ
    {   7500,    500,   1000,      4000,   5000,   2,    3,    8,   50000,   25000},  // 10 BB
    {    200,     10,      1,         1,      0,   0,    0,    0,       0,    2000},  // 11 ED
    {  11000,    500,   2000,      5000,      0,   3,    0,    0,   60000,   50000},  // 12 RR
    { 900000,  50000, 200000,       100,      0,   3,    0,    0, 5000000, 4000000},  // 13 KLS
    {   7000,    400,    700,     10000,      0,   3,    0,    0,   30000,   40000},  // 14 GAL
    { 900000,  50000, 200000,       100,      0,   3,    0,    0, 5000000, 4000000},  // 15 ARM
    {    200,     20,     80, 500000000,      0,   0,    0,    0,       0,       0},  // 16 RB
    {    200,     25,    100, 500000000,      0,   0,    0,    0,       0,       0},  // 17 IKL
    {    800,    100,    250, 500000000,      0,   0,    0,    0,       0,       0},  // 18 UFL
    {   3500,    200,   1100, 500000000,      0,   0,    0,    0,       0,       0},  // 19 GRO
    {    800,    500,    150, 500000000,      0,   0,    0,    0,       0,       0},  // 20 FP
    {  10000,    300,   3000, 500000000,      0,   0,    0,    0,       0,       0},  // 21 LP
    {   2000,   2000,      1, 500000001,      0,   0,    0,    0,       0,       0},  // 22 MK
    {  10000,  10000,      1, 500000002,      0,   0,    0,    0,       0,       0},  // 23 BK
}};

inline constexpr std::array<std::string_view, kTypeCount + 1> unitCode{
    "",   "SH",  "TR",  "I",   "SHT", "KORV", "FR", "PP", "KOL", "RZ", "BB", "ED",
    "RR", "KLS", "GAL", "ARM", "RB",  "IKL",  "UFL", "GRO", "FP", "LP", "MK", "BK"};

// Display names exist for types 1..14 only; the others are empty.
inline constexpr std::array<std::string_view, kTypeCount + 1> unitName{
    "",           "Шатл",          "Транспорт",  "Истребитель", "Штурмовик",  "Корвет",
    "Фрегат",     "Первопроходец", "Коллектор",  "Разведзонд",  "Бомбардир",  "Энергодрон",
    "Разрушитель", "Колосс",       "Галактион",  "",            "",           "",
    "",           "",              "",           "",            "",           ""};

// rapidFire[firing type][type hit] for types 1..21; an entry v >= 2 gives another shot with
// chance (v - 1) / v. Columns:   SH  TR   I SHT KORV FR  PP KOL   RZ  BB   ED  RR KLS GAL ARM  RB IKL UFL GRO  FP  LP
inline constexpr std::array<std::array<std::int32_t, kRapidFireTypes + 1>, kRapidFireTypes + 1> rapidFire{{
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    0,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // (unused)
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  1 SH
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  2 TR
    {0,   2,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  3 I
    {0,   3,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  4 SHT
    {0,   0,   0,   6,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,  10,   0,   0,  0,   0, 0},  //  5 KORV
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   8,   0,   0,  0,   0, 0},  //  6 FR
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  7 PP
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  8 KOL
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    0,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  //  9 RZ
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  0,  0,  20,  20,  10,  0,  10, 0},  // 10 BB
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    0,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 11 ED
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    5,  0,  0,  2,  0,   0,   0,   0,  0,   0, 0},  // 12 RR
    {0, 250, 250, 200, 100, 33, 30, 250, 250, 1250, 25, 1250,  5,  0, 15,  0, 200, 200, 100, 50, 100, 0},  // 13 KLS
    {0,   3,   3,   0,   4,  4,  7,   0,   0,    5,  0,    5,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 14 GAL
    {0, 250, 250, 200, 100, 33, 30, 250, 250, 1250, 25, 1250,  5,  0, 15,  0, 200, 100, 100, 50, 100, 0},  // 15 ARM
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 16 RB
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 17 IKL
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 18 UFL
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 19 GRO
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 20 FP
    {0,   0,   0,   0,   0,  0,  0,   0,   0,    5,  0,    0,  0,  0,  0,  0,   0,   0,   0,  0,   0, 0},  // 21 LP
}};
// clang-format on

// The technology levels of one side: the three that scale a unit's values of the same name, and
// the level of each drive kind.
struct Technology {
    std::int32_t attack = 0;
    std::int32_t hull = 0;
    std::int32_t shield = 0;
    std::int32_t drive1 = 0;  // drive kind 1: each level adds 10 % of the speed
    std::int32_t drive2 = 0;  // drive kind 2: 20 % a level
    std::int32_t drive3 = 0;  // drive kind 3: 30 % a level
};

// The levels of both sides, written by the request handler and the calculator, read by the engine.
struct TechLevels {
    Technology attacker;  // side 1
    Technology defender;  // side 2

    Technology& side(int s) { return s == 1 ? attacker : defender; }
    const Technology& side(int s) const { return s == 1 ? attacker : defender; }
};

// A unit's value for a side's technology: catalogue value x (1 + 0.1 x level), formed in extended
// precision and rounded once to double.
std::int32_t unitSpeed(int type, const Technology& tech);
double unitAttack(int type, const Technology& tech);
double unitShield(int type, const Technology& tech);
double unitHull(int type, const Technology& tech);

inline std::int32_t unitSpeed(int type, int side, const TechLevels& t) {
    return unitSpeed(type, t.side(side));
}
inline double unitAttack(int type, int side, const TechLevels& t) {
    return unitAttack(type, t.side(side));
}
inline double unitShield(int type, int side, const TechLevels& t) {
    return unitShield(type, t.side(side));
}
inline double unitHull(int type, int side, const TechLevels& t) {
    return unitHull(type, t.side(side));
}

}  // namespace tavrel
