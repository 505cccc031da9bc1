#pragma once

// Many set-ups fought one after another, each as a request of its own: the points of a sweep
// and the cells of a technology grid. Every point has a seed of its own, derived from the seed of
// the whole and the point's set-up, so a point fought alone with that seed (tavrel-battle --runs
// N --seed S) shows what it showed among the others.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simbridge/page_query.h"
#include "simbridge/request.h"

namespace tavrel {

// The values of one key of the page's form: from, from + step, ... up to to at most.
struct KeyRange {
    SetupKey key;
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::int32_t step = 1;

    std::vector<std::int32_t> values() const;
};

// A sweep has at most this many points; a grid at most this many values along each key.
inline constexpr std::int64_t kMostSweepPoints = 200;
inline constexpr std::int64_t kMostGridValues = 21;

// The key of the page's form called name, without regard to letter case ("i2", "Shield2"); null
// when there is none.
const SetupKey* findSetupKey(std::string_view name);

// "CODE=FROM:TO:STEP": any key of the form (a unit count of either side or a technology level),
// values from 0 to 2147483647 with FROM at most TO, a step of at least 1 and at most
// kMostSweepPoints values. Otherwise a message that says what is wrong.
std::variant<KeyRange, std::string> readSweepRange(std::string_view text);

// "KEY1=FROM:TO,KEY2=FROM:TO": two different technology level keys, each from FROM to TO in
// steps of 1 with at most kMostGridValues values. Otherwise a message that says what is wrong.
std::variant<std::array<KeyRange, 2>, std::string> readGridRanges(std::string_view text);

// The seed of the point with set-up setup among points seeded with seed.
std::uint64_t pointSeed(std::uint64_t seed, const BattleSetup& setup);

// How each point is fought: runs battles, or to a precision, as a request would be.
struct PointSettings {
    std::int32_t runs = 1000;
    std::optional<PrecisionGoal> precision;
    unsigned threads = 0;  // 0: chooseThreads() picks them for each point
    std::uint64_t seed = 0;
    bool keepStatistics = true;
    bool countByType = false;
    std::string decimalSeparator = ".";
};

// What points being fought show to, and take from, another thread.
struct PointsControl {
    // Every point's battles run under it: its stop ends the points, and its counts are of them all.
    BatchControl* battles = nullptr;
    std::atomic<std::int32_t> pointsDone{0};  // points fought to their end so far
};

// The request of every set-up, in order, each seeded with pointSeed(settings.seed, setup).
struct FoughtPoints {
    std::vector<FoughtRequest> points;
    bool stopped = false;  // the control's stop ended them; points holds those fought before
};

// The first of the set-ups that is too large to fight, refused as a request would be; empty
// when every one may be fought.
std::string pointsRefusal(const std::vector<BattleSetup>& setups);

// Fights the set-ups one after another, each on all the threads.
FoughtPoints fightPoints(const std::vector<BattleSetup>& setups, const PointSettings& settings,
                         PointsControl* control = nullptr);

}  // namespace tavrel
