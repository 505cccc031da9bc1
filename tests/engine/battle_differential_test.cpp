// The engine against the plain model: many random battles, the same draws, the same
// survivors down to the last bit of every shield and hull.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/battle.h"
#include "literal_battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

using Counts = std::array<std::int32_t, kTypeCount + 1>;

struct BattleSetup {
    TechLevels tech;
    Counts ships1{}, ships2{};
};

// Levels around zero, now and then the ones where values vanish or turn negative.
std::int32_t combatLevel(Random& r) {
    constexpr std::array<std::int32_t, 6> odd{-10, -11, -15, -20, -5, 25};
    if (r.below(6) == 0)
        return odd[r.below(odd.size())];
    return static_cast<std::int32_t>(r.below(21)) - 3;
}

// Drive levels that move groups into and out of each other, up to type 9 overtaking the domes.
std::int32_t driveLevel(Random& r) {
    constexpr std::array<std::int32_t, 6> odd{-10, -12, 40, 41, 5, 8};
    if (r.below(5) == 0)
        return odd[r.below(odd.size())];
    return static_cast<std::int32_t>(r.below(12));
}

Technology randomTech(Random& r) {
    Technology t;
    t.attack = combatLevel(r);
    t.hull = combatLevel(r);
    t.shield = combatLevel(r);
    t.drive1 = driveLevel(r);
    t.drive2 = driveLevel(r);
    t.drive3 = driveLevel(r);
    return t;
}

// Mostly small groups, a few of a few hundred; zero and negative counts create nothing.
std::int32_t randomCount(Random& r) {
    switch (r.below(8)) {
        case 0:
            return -static_cast<std::int32_t>(r.below(3));
        case 1:
            return static_cast<std::int32_t>(r.below(300)) + 1;
        default:
            return static_cast<std::int32_t>(r.below(25)) + 1;
    }
}

// Side 1 as a request can fill it (no type 11, no installations, no domes); side 2 anything.
BattleSetup randomSetup(std::uint64_t seed) {
    Random r(seed);
    BattleSetup s;
    s.tech.attacker = randomTech(r);
    s.tech.defender = randomTech(r);
    const std::uint32_t density1 = r.below(4) + 1;
    const std::uint32_t density2 = r.below(4) + 1;
    for (int type = 1; type <= kTypeCount; ++type) {
        const bool side1Allowed = type != 11 && type < 16;
        if (side1Allowed && r.below(8) < density1)
            s.ships1[type] = randomCount(r);
        if (r.below(10) < density2)
            s.ships2[type] = randomCount(r);
    }
    // Domes, alone or in numbers, in front of whatever else the defender has.
    if (r.below(3) == 0)
        s.ships2[22] = static_cast<std::int32_t>(r.below(3)) + 1;
    if (r.below(3) == 0)
        s.ships2[23] = static_cast<std::int32_t>(r.below(3)) + 1;
    return s;
}

std::string describe(const BattleSetup& s) {
    std::ostringstream out;
    for (const Technology* t : {&s.tech.attacker, &s.tech.defender}) {
        out << "[tech " << t->attack << ' ' << t->hull << ' ' << t->shield << ' ' << t->drive1
            << ' ' << t->drive2 << ' ' << t->drive3 << "] ";
    }
    for (int side = 1; side <= 2; ++side) {
        out << "side " << side << ':';
        for (int type = 1; type <= kTypeCount; ++type) {
            const std::int32_t n = side == 1 ? s.ships1[type] : s.ships2[type];
            if (n > 0)
                out << ' ' << unitCode[type] << '=' << n;
        }
        out << ' ';
    }
    return out.str();
}

// Empty when both battles ended alike, otherwise the first difference.
std::string compare(const Battle& engine, std::int32_t rounds, std::int32_t outcome,
                    std::uint64_t draws, const literal::Result& model, std::uint64_t modelDraws) {
    std::ostringstream d;
    if (rounds != model.rounds)
        d << "rounds " << rounds << " vs " << model.rounds << "; ";
    if (outcome != model.outcome)
        d << "outcome " << outcome << " vs " << model.outcome << "; ";
    if (draws != modelDraws)
        d << "draws " << draws << " vs " << modelDraws << "; ";
    if (engine.shots() != model.shots)
        d << "shots " << engine.shots() << " vs " << model.shots << "; ";
    for (int side = 1; side <= 2; ++side) {
        const auto& units = side == 1 ? model.attackerUnits : model.defenderUnits;
        if (engine.unitsAlive(side) != units.size()) {
            d << "side " << side << " size " << engine.unitsAlive(side) << " vs " << units.size()
              << "; ";
            continue;
        }
        Counts byType{};
        for (std::size_t i = 0; i < units.size(); ++i) {
            const LivingUnit e = BattleProbe::unitAt(engine, side, i);
            const literal::Unit& m = units[i];
            ++byType[static_cast<std::size_t>(m.type)];
            if (e.type != m.type || e.speed != m.speed ||
                std::bit_cast<std::uint64_t>(e.attack) != std::bit_cast<std::uint64_t>(m.attack) ||
                std::bit_cast<std::uint64_t>(e.shield) != std::bit_cast<std::uint64_t>(m.shield) ||
                std::bit_cast<std::uint64_t>(e.hull) != std::bit_cast<std::uint64_t>(m.hull)) {
                d << "side " << side << " unit " << i << ": type " << e.type << '/' << m.type
                  << " shield " << e.shield << '/' << m.shield << " hull " << e.hull << '/'
                  << m.hull << "; ";
                break;
            }
        }
        if (engine.survivors(side) != byType)
            d << "side " << side << " survivor counts differ; ";
    }
    const auto& groups = engine.speedGroups();
    if (groups.size() != model.speedGroups.size()) {
        d << "speed groups " << groups.size() << " vs " << model.speedGroups.size() << "; ";
    } else {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const literal::SpeedGroup& m = model.speedGroups[g];
            if (groups[g].speed != m.speed || groups[g].count != m.count ||
                groups[g].attackers != m.attackers || groups[g].defenders != m.defenders) {
                d << "speed group " << g << " differs; ";
            }
        }
    }
    return d.str();
}

// Fights one set-up through the engine and the model, each with its own generator seeded alike,
// and returns how they differ (empty when they agree). lookAhead narrows the words the engine's
// generator lets it read ahead.
std::string fightBoth(Battle& engine, const BattleSetup& s, std::uint64_t drawSeed,
                      std::uint32_t lookAhead = Random::kLookAheadWords) {
    engine.tech = s.tech;
    engine.attackerCounts = s.ships1;
    engine.defenderCounts = s.ships2;
    Random engineDraws(drawSeed);
    RandomProbe::setLookAhead(engineDraws, lookAhead);
    Random modelDraws(drawSeed);
    const BattleResult fought = engine.simulate(engineDraws);
    const literal::Result model = literal::simulate(s.tech, s.ships1, s.ships2, modelDraws);
    if (fought.stopped)
        return "stopped without being asked to";
    return compare(engine, fought.rounds, static_cast<std::int32_t>(fought.outcome),
                   engineDraws.draws(), model, modelDraws.draws());
}

// Odd seeds have a side firing alone fetch its coming targets early, which battles this small
// skip.
void choosePrefetch(Battle& engine, std::uint64_t seed) {
    BattleProbe::setPrefetchFrom(engine, seed % 2 == 1 ? 0 : BattleProbe::prefetchFrom());
}

TEST(BattleDifferential, RandomBattlesMatchThePlainModel) {
    constexpr std::uint64_t kBattles = 10000;
    Battle engine;  // one object for all battles: nothing may leak from one battle to the next
    for (std::uint64_t seed = 1; seed <= kBattles; ++seed) {
        choosePrefetch(engine, seed);
        const BattleSetup s = randomSetup(seed);
        const std::string diff = fightBoth(engine, s, seed * 7919);
        ASSERT_EQ(diff, "") << "seed " << seed << ": " << describe(s);
    }
}

// The same battles with combat levels that are multiples of ten, so that every attack, shield
// and hull is a whole number: the engine then works the shots out in double instead of
// extended precision, and must still match the model bit for bit. Huge levels push the values
// to the edge of where that is allowed and past it.
TEST(BattleDifferential, WholeValueBattlesMatchThePlainModel) {
    constexpr std::uint64_t kBattles = 3000;
    constexpr std::array<std::int32_t, 8> levels{-10, 0, 10, 10, 20, 90, 12000000, 20000000};
    Battle engine;
    for (std::uint64_t seed = 1; seed <= kBattles; ++seed) {
        BattleSetup s = randomSetup(seed + 500000);
        Random pick(seed);
        for (Technology* t : {&s.tech.attacker, &s.tech.defender}) {
            t->attack = levels[pick.below(levels.size())];
            t->hull = levels[pick.below(levels.size())];
            t->shield = levels[pick.below(levels.size())];
        }
        choosePrefetch(engine, seed);
        const std::string diff = fightBoth(engine, s, seed * 104729);
        ASSERT_EQ(diff, "") << "seed " << seed << ": " << describe(s);
    }
}

// Deathstars whose full hull or shield lies just within or just beyond 2^24, up to which a float
// holds every whole number: the engine keeps its units as floats only within, and matches the
// model on both sides of the line. With shields at 0 the light fighters' odd attacks leave odd
// hulls behind, which beyond the line a float would round. A worn shield that high gains back a
// hundredth of 2^24 with every hit, so the kind of the units is checked as well.
struct FloatLimitCase {
    const char* name;
    std::int32_t attackLevel, hullLevel, shieldLevel;
    bool floats;
};

class UnitsAroundTheFloatLimit : public testing::TestWithParam<FloatLimitCase> {};

TEST_P(UnitsAroundTheFloatLimit, MatchThePlainModel) {
    const FloatLimitCase& c = GetParam();
    BattleSetup s;
    for (Technology* t : {&s.tech.attacker, &s.tech.defender}) {
        t->attack = c.attackLevel;
        t->hull = c.hullLevel;
        t->shield = c.shieldLevel;
    }
    s.ships1[1] = 40;
    s.ships1[13] = 2;
    s.ships2[13] = 5;
    Battle engine;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        choosePrefetch(engine, seed);
        const std::string diff = fightBoth(engine, s, seed * 31);
        ASSERT_EQ(diff, "") << "seed " << seed << ": " << describe(s);
        EXPECT_EQ(BattleProbe::unitsAsFloats(engine, 1), c.floats);
        EXPECT_EQ(BattleProbe::unitsAsFloats(engine, 2), c.floats);
    }
}

// Deathstar hull 900 000 x (1 + level / 10), shield 50 000 x (1 + level / 10).
INSTANTIATE_TEST_SUITE_P(
    Engine, UnitsAroundTheFloatLimit,
    testing::Values(FloatLimitCase{"HullWithin", 0, 176, -10, true},     // 16 740 000
                    FloatLimitCase{"HullBeyond", 0, 177, -10, false},    // 16 830 000
                    FloatLimitCase{"ShieldWithin", 0, 0, 3344, true},    // 16 770 000
                    FloatLimitCase{"ShieldBeyond", 0, 0, 3346, false}),  // 16 780 000
    [](const testing::TestParamInfo<FloatLimitCase>& row) { return row.param.name; });

// The generator's look-ahead narrowed to a few words, with every side firing alone fetching its
// coming targets early from the words ahead: the words read ahead only move units into the
// cache, so the battles end as the model's, in extended precision and in double.
TEST(BattleDifferential, NarrowLookAheadMatchesThePlainModel) {
    constexpr std::array<std::uint32_t, 7> windows{1, 2, 3, 4, 6, 9, 17};
    constexpr std::uint64_t kBattles = 300;
    Battle engine;
    BattleProbe::setPrefetchFrom(engine, 0);
    for (const std::uint32_t words : windows) {
        for (std::uint64_t seed = 1; seed <= kBattles; ++seed) {
            BattleSetup s = randomSetup(seed + 900000 + 1000 * words);
            if (seed % 2 == 0) {
                for (Technology* t : {&s.tech.attacker, &s.tech.defender})
                    t->attack = t->hull = t->shield = 10 * static_cast<std::int32_t>(seed % 3);
            }
            const std::string diff = fightBoth(engine, s, seed * 6007, words);
            ASSERT_EQ(diff, "") << "window " << words << ", seed " << seed << ": " << describe(s);
        }
    }
}

// Battles of 4 000 to 65 000 defenders, each fought with the switch to fetching the coming targets
// early just above the defenders' number and at it, so on both sides of the switch: the first
// stretch of the corvettes' rapid fire on the rocket batteries and of the fighters' plain shots
// fetches early at the switch, the later ones, with fewer targets left, do not.
TEST(BattleDifferential, SidesAroundThePrefetchSwitchMatchThePlainModel) {
    constexpr std::array<std::int32_t, 6> sizes{4032, 4033, 16320, 16321, 65472, 65473};
    Battle engine;
    for (const std::int32_t n : sizes) {
        BattleSetup s;
        s.ships1[5] = n / 16;  // rapid fire on type 16
        s.ships1[3] = n / 4;
        s.ships2[16] = n;
        for (const std::int32_t from : {n + 1, n}) {
            BattleProbe::setPrefetchFrom(engine, static_cast<std::uint32_t>(from));
            const std::string diff = fightBoth(engine, s, static_cast<std::uint64_t>(n));
            ASSERT_EQ(diff, "") << n << " units, fetching early from " << from << ": "
                                << describe(s);
        }
    }
}

}  // namespace
}  // namespace tavrel
