// Watching and stopping a battle from outside, and the buffers a Battle keeps between battles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

struct Units {
    int side, type;
    std::int32_t count;
};

// A battle long enough that a watcher on another thread surely sees it running: nobody or
// hardly anybody is destroyed, so every round fires at every unit's full strength.
struct LongBattle {
    std::string name;
    std::vector<Units> units;
    std::int32_t shieldLevel2 = 0;
};

void PrintTo(const LongBattle& b, std::ostream* os) {
    *os << b.name;
}

// The battle with its counts divided by `scale` (a lone unit stays).
Battle make(const LongBattle& b, std::int32_t scale = 1) {
    Battle battle;
    for (const Units& u : b.units) {
        (u.side == 1 ? battle.attackerCounts
                     : battle.defenderCounts)[static_cast<std::size_t>(u.type)] =
            std::max(1, u.count / scale);
    }
    battle.tech.defender.shield = b.shieldLevel2;
    return battle;
}

// One battle for each way a stretch of shots is fought: both sides taking turns, one side
// alone without rapid fire, one side alone with it, and shots that a dome takes unchanged.
const std::vector<LongBattle> kLongBattles = {
    {"TakingTurns", {{1, 8, 150000}, {2, 8, 150000}}},
    {"OneSideNoRapidFire", {{1, 8, 150000}, {2, 2, 150000}}},
    {"OneSideRapidFire", {{1, 3, 150000}, {2, 1, 150000}}, 100},
    {"DomeUnchanged", {{1, 8, 3000000}, {2, 23, 1}}},
};

class BattleControlTest : public testing::TestWithParam<LongBattle> {};

// The set-up looks at the flag too (a huge battle's takes most of a second): no round begins,
// and what callers may still read of the battle is empty rather than half built.
TEST_P(BattleControlTest, StopBeforeTheStartEndsTheSetUp) {
    Battle battle = make(GetParam());
    const std::atomic<bool> stop{true};
    std::atomic<std::uint64_t> shots{99};
    std::atomic<std::int32_t> round{-1};
    Random rng(5);
    const BattleResult r = battle.simulate(rng, {&stop, &shots, &round});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.rounds, 0);
    EXPECT_EQ(battle.shots(), 0u);
    EXPECT_EQ(shots.load(), 0u);
    EXPECT_EQ(round.load(), 0);
    EXPECT_EQ(battle.unitsAlive(1), 0u);
    EXPECT_EQ(battle.unitsAlive(2), 0u);
    EXPECT_EQ(battle.survivors(1), (std::array<std::int32_t, kTypeCount + 1>{}));
    EXPECT_EQ(battle.survivors(2), (std::array<std::int32_t, kTypeCount + 1>{}));
}

TEST_P(BattleControlTest, PublishedCountsMatchTheBattle) {
    Battle watched = make(GetParam(), 20);
    Battle plain = make(GetParam(), 20);
    const std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> shots{0};
    std::atomic<std::int32_t> round{0};
    Random a(11), b(11);
    const BattleResult r = watched.simulate(a, {&stop, &shots, &round});
    const BattleResult unwatched = plain.simulate(b);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(shots.load(), watched.shots());
    EXPECT_EQ(round.load(), r.rounds);
    // Watching changes nothing in the battle.
    EXPECT_EQ(r.rounds, unwatched.rounds);
    EXPECT_EQ(r.outcome, unwatched.outcome);
    EXPECT_EQ(watched.shots(), plain.shots());
    EXPECT_EQ(a.draws(), b.draws());
    EXPECT_EQ(watched.survivors(1), plain.survivors(1));
    EXPECT_EQ(watched.survivors(2), plain.survivors(2));
}

TEST_P(BattleControlTest, StopWhileFightingEndsTheBattleEarly) {
    Battle battle = make(GetParam());
    std::atomic<bool> stop{false};
    std::atomic<bool> over{false};
    std::atomic<std::uint64_t> shots{0};
    // The watcher asks to stop once the battle has published shots, that is, mid-round.
    std::thread watcher([&] {
        while (shots.load() == 0 && !over.load())
            std::this_thread::yield();
        stop.store(true);
    });
    Random rng(3);
    const BattleResult r = battle.simulate(rng, {&stop, &shots, nullptr});
    over.store(true);
    watcher.join();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(shots.load(), battle.shots());
}

// Every stretch looks at the control at least every 2^16 shots, and a stop asked for at one
// look ends the battle there.
TEST_P(BattleControlTest, LooksAtTheControlOftenAndStopsAtOnce) {
    Battle battle = make(GetParam());
    std::atomic<bool> stop{false};
    std::vector<std::uint64_t> looks;
    constexpr std::uint64_t kStopAfter = 200000;
    std::function<void(std::uint64_t)> hook = [&](std::uint64_t shots) {
        looks.push_back(shots);
        if (shots >= kStopAfter)
            stop.store(true);
    };
    BattleProbe::onCheckpoint(battle, &hook);
    Random rng(9);
    const BattleResult r = battle.simulate(rng, {&stop, nullptr, nullptr});
    BattleProbe::onCheckpoint(battle, nullptr);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.rounds, 1);  // every battle here fires more than kStopAfter shots in round 1
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.front(), 0u);
    EXPECT_EQ(battle.shots(), looks.back());
    EXPECT_GE(looks.back(), kStopAfter);
    for (std::size_t i = 1; i < looks.size(); ++i)
        EXPECT_LE(looks[i] - looks[i - 1], std::uint64_t{1} << 16) << "look " << i;
}

INSTANTIATE_TEST_SUITE_P(Paths, BattleControlTest, testing::ValuesIn(kLongBattles),
                         [](const auto& param) { return param.param.name; });

// With scripted draws the moment of the request is exact: collectors cannot hurt each other,
// so every shot makes two draws (target, explosion), and the battle must stop within 2^16
// shots of the request.
TEST(BattleControl, StopsWithinTheCheckIntervalOfTheRequest) {
    Battle battle;
    battle.attackerCounts[8] = 100000;
    battle.defenderCounts[8] = 100000;
    constexpr std::uint64_t kRequestDraw = 70000;
    const std::uint64_t shotOfRequest = kRequestDraw / 2 + 1;
    std::atomic<bool> stop{false};
    DrawScript draws({});
    draws.raiseAt(kRequestDraw, stop);
    const BattleResult r = BattleProbe::simulate(battle, draws, {&stop, nullptr, nullptr});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.rounds, 1);
    EXPECT_GE(battle.shots(), shotOfRequest);
    EXPECT_LE(battle.shots(), shotOfRequest + (std::uint64_t{1} << 16));
}

Battle battleOf(std::int32_t fighters1, std::int32_t cruisers2) {
    Battle b;
    b.attackerCounts[3] = fighters1;
    b.attackerCounts[22] = 1;
    b.defenderCounts[5] = cruisers2;
    b.defenderCounts[16] = fighters1 / 4;
    return b;
}

struct Fought {
    BattleResult result;
    std::uint64_t shots = 0;
    std::array<std::int32_t, kTypeCount + 1> left1{}, left2{};
};

Fought fight(Battle& b, std::uint64_t seed) {
    Random rng(seed);
    Fought f;
    f.result = b.simulate(rng);
    f.shots = b.shots();
    f.left1 = b.survivors(1);
    f.left2 = b.survivors(2);
    return f;
}

void expectSame(const Fought& a, const Fought& b) {
    EXPECT_EQ(a.result.rounds, b.result.rounds);
    EXPECT_EQ(a.result.outcome, b.result.outcome);
    EXPECT_EQ(a.shots, b.shots);
    EXPECT_EQ(a.left1, b.left1);
    EXPECT_EQ(a.left2, b.left2);
}

TEST(BattleMemory, TrimGivesBackLargeBuffersAndEmptiesTheLists) {
    Battle b = battleOf(300000, 20000);
    fight(b, 1);
    const std::size_t before = BattleProbe::bufferBytes(b);
    EXPECT_GT(before, std::size_t{300000} * 8);  // side 1's units alone, as floats
    b.trimMemory(std::size_t{1} << 20);
    const std::size_t after = BattleProbe::bufferBytes(b);
    EXPECT_LT(after, std::size_t{1} << 20);
    EXPECT_EQ(b.unitsAlive(1), 0u);
    EXPECT_EQ(b.unitsAlive(2), 0u);
    EXPECT_EQ(b.survivors(1), (std::array<std::int32_t, kTypeCount + 1>{}));
    b.trimMemory(0);
    EXPECT_LT(BattleProbe::bufferBytes(b), std::size_t{4} << 10);
}

TEST(BattleMemory, SmallBuffersStayForTheNextBattle) {
    Battle b = battleOf(3000, 200);
    fight(b, 1);
    const std::size_t bytes = BattleProbe::bufferBytes(b);
    const void* units1 = BattleProbe::unitStorage(b, 1);
    const void* units2 = BattleProbe::unitStorage(b, 2);
    b.trimMemory();
    EXPECT_EQ(BattleProbe::bufferBytes(b), bytes);
    fight(b, 2);
    EXPECT_EQ(BattleProbe::bufferBytes(b), bytes);
    EXPECT_EQ(BattleProbe::unitStorage(b, 1), units1);
    EXPECT_EQ(BattleProbe::unitStorage(b, 2), units2);
}

// A battle that goes on after heavy losses keeps its buffers: the survivors stay packed in the
// slots they had, and the next battle on the object starts on the same memory.
TEST(BattleMemory, HeavyLossesKeepTheBuffers) {
    Battle b;
    b.attackerCounts[3] = 200000;
    b.defenderCounts[19] = 15000;  // each shot destroys a fighter
    BattleProbe::setLastRound(b, 1);
    fight(b, 3);
    const std::size_t bytes = BattleProbe::bufferBytes(b);
    const void* units1 = BattleProbe::unitStorage(b, 1);
    BattleProbe::setLastRound(b, 10);
    const Fought f = fight(b, 3);
    std::int32_t left = 0;
    for (const std::int32_t n : f.left1)
        left += n;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 200000 * 7 / 8);
    EXPECT_EQ(b.unitsAlive(1), static_cast<std::size_t>(left));
    EXPECT_EQ(BattleProbe::bufferBytes(b), bytes);
    EXPECT_EQ(BattleProbe::unitStorage(b, 1), units1);
}

TEST(BattleMemory, ReuseAndTrimLeaveResultsUnchanged) {
    Battle fresh = battleOf(3000, 200);
    const Fought expected = fight(fresh, 42);

    Battle reused = battleOf(300000, 20000);
    fight(reused, 7);
    reused.trimMemory(std::size_t{1} << 20);
    reused.attackerCounts = fresh.attackerCounts;
    reused.defenderCounts = fresh.defenderCounts;
    expectSame(fight(reused, 42), expected);
    expectSame(fight(reused, 42), expected);  // and again on its own kept buffers
}

}  // namespace
}  // namespace tavrel
