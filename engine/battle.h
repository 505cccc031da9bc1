#pragma once

// The battle engine's interface: a battle's unit counts and technology in, its rounds, outcome
// and survivors out, with a way for another thread to watch and stop it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/catalogue.h"
#include "engine/game_rules.h"
#include "engine/random.h"
#include "engine/units.h"

namespace tavrel {

// The plan of a combat group, before its units are set up: all units of one type on one side
// (1 or 2), at that side's speed of the type.
struct CombatGroupPlan {
    std::int32_t count = 0, side = 0, type = 0, speed = 0;
};

// A speed group: the units of both sides that share one speed and fire in the same stretch; count
// is both sides' units together.
struct SpeedGroup {
    std::int32_t speed = 0, count = 0, attackers = 0, defenders = 0;
};

// Who won a battle, as seen from side 1.
enum class Outcome : std::int8_t { DefenderWins = -1, Draw = 0, AttackerWins = 1 };

// What simulate reports: the rounds fought, the outcome, and whether it was stopped early.
struct BattleResult {
    std::int32_t rounds = 0;
    Outcome outcome = Outcome::Draw;
    bool stopped = false;
};

// Lets another thread watch a battle and stop it. The battle publishes its shots and its
// round, and looks at stop, at each round start and at least every 2^16 shots; null pointers
// are neither read nor written.
struct BattleControl {
    const std::atomic<bool>* stop = nullptr;
    std::atomic<std::uint64_t>* shots = nullptr;
    std::atomic<std::int32_t>* round = nullptr;
};

// What one side's units of one type did in one round.
struct TypeRound {
    std::uint64_t shots = 0;         // fired, rapid-fire repeats included
    std::uint64_t repeats = 0;       // of those, the rapid-fire repeats
    std::uint64_t domeDrawn = 0;     // of those, drawn onto itself by a dome's test
    std::uint64_t noHullDamage = 0;  // of those, leaving the hull they hit as it was
    // What the shots took of the shields and of the hulls they hit. A hull counts down to 0, and
    // the whole of what was left of it where the unit exploded: a unit destroyed has lost
    // exactly its full hull.
    double shieldDamage = 0;
    double hullDamage = 0;
    std::array<std::int32_t, kTypeCount + 1> destroyed{};  // units of each enemy type destroyed
};

// What one side fired and lost in one round.
struct SideRound {
    std::array<std::int32_t, kTypeCount + 1> present{};    // units by type at the round's start
    std::array<std::int32_t, kTypeCount + 1> destroyed{};  // of those, destroyed in the round
    std::uint64_t shots = 0;            // fired by this side, rapid-fire repeats included
    std::uint64_t domeDrawn = 0;        // of those, drawn onto itself by a dome's test
    std::uint64_t noHullDamage = 0;     // of those, leaving the hull they hit as it was
    std::int64_t lostT = 0, lostK = 0;  // costT and costK of this side's destroyed units
    std::array<TypeRound, kTypeCount + 1> byType{};  // what the side's units of each type did
};

// One round of a battle for both sides (sides[0] is side 1).
struct RoundReport {
    std::int32_t round = 0;
    std::array<SideRound, 2> sides{};
};

// Receives the report of every round a battle fights to its end; a stopped round has none.
class RoundObserver {
  public:
    virtual ~RoundObserver() = default;
    virtual void roundFought(const RoundReport& report) = 0;
};

// The state of one battle: the unit counts, the groups built from them and the units that fight.
// Copyable, so that each thread of a batch simulation can own one.
class Battle {
  public:
    TechLevels tech;
    std::array<std::int32_t, kTypeCount + 1> attackerCounts{};  // unit counts by type, 1..23
    std::array<std::int32_t, kTypeCount + 1> defenderCounts{};

    // Replaces the units of both sides with fresh ones for the groups of groupPlans.
    void buildUnits();
    // Index of the speed group with this speed, or -1.
    std::int32_t findSpeedGroup(std::int32_t speed) const;

    const std::vector<CombatGroupPlan>& groupPlans() const { return m_groupPlans; }
    const std::vector<SpeedGroup>& speedGroups() const { return m_speedGroups; }

    // The living units of a side (1 or 2) in battle order.
    std::size_t unitsAlive(int side) const;

    // Sets the battle up and fights it: up to kMaxRounds rounds, fewer when a side is destroyed.
    // The survivors stay in the unit lists. A stopped battle returns at once, its lists valid but
    // their contents unspecified.
    BattleResult simulate(Random& rng, const BattleControl& control = {});

    // Empties the unit lists and gives back each per-battle buffer larger than keepBytes; the
    // smaller ones stay for the next battle on this object, which then allocates nothing.
    void trimMemory(std::size_t keepBytes = std::size_t{64} << 20);

    // Reports every round of the coming battles to observer, or to nobody when null. An
    // observed battle is fought by the plain path throughout, with the same results.
    void observe(RoundObserver* observer) { m_observer = observer; }

    // Units left per type after simulate.
    std::array<std::int32_t, kTypeCount + 1> survivors(int side) const;
    // Shots fired by the last simulate, rapid-fire repeats included.
    std::uint64_t shots() const { return m_shots; }

  private:
    friend struct BattleProbe;
    template <class Real>
    friend class AloneStretch;
    template <class Real, class Draws, bool Observed>
    friend class PlainRound;

    // Rebuilds groupPlans and speedGroups from the counts and the technology levels.
    void planGroups();
    // simulate for any draw source with the generator's below(n), defined in plain_round.h:
    // instantiated for Random by round.cpp, and for the tests' scripted draws by their testing
    // library (tests/engine/support/).
    template <class Draws>
    BattleResult run(Draws& draws, const BattleControl& control);
    // Publishes the shots and looks at the stop flag; true when the battle is to stop. Sets
    // the shot count of the next look.
    bool checkpoint();
    // Units written between two looks at the stop flag while the units are set up: 8 or 16 MB.
    static constexpr std::uint32_t kFillPiece = std::uint32_t{1} << 20;
    bool setUpStopped() const;
    void abandonSetUp();
    // The combat groups of side s in slots; returns the side's slot count.
    std::uint32_t buildSideGroups(int s);
    // Fresh units of the kind Value for the groups; false when a stop was asked meanwhile.
    template <class Value>
    bool fillUnits(SideUnits& sd, std::uint32_t slotCount);
    // Every side's units fresh for the groups as they were built: false when a stop was asked.
    bool freshUnits();
    // Whether the counts and the technology levels are those the groups were last built for, so
    // that their values, which take a while to work out, stand for this battle too.
    bool builtFor() const;
    // Shots between two looks at the control.
    static constexpr std::uint64_t kCheckShots = std::uint64_t{1} << 16;
    // One round: the draws through a cursor when they come from the generator, the shots in
    // double or extended precision as the battle's values allow (round.cpp).
    template <class Draws>
    void fightRound(Draws& draws);
    // The rest of a speed group's turns, those of the groups `group` .. `groupEnd` - 1 of side
    // `firing`, once the other side has no unit left to fire in it and has no dome
    // (fire_alone.cpp). False when the round ends.
    template <class Real>
    bool fireAlone(std::size_t firing, std::uint32_t group, std::uint32_t groupEnd,
                   Random& generator);
    // Whether every further shot of the shooter's group goes to the other side's first unit, a
    // dome, and leaves it exactly as it is.
    bool unchangedDome(const CombatGroup& shooter, SideUnits& def) const;
    // Whether every value the shots work with stays a multiple of one power-of-two fraction far
    // inside double's range, and every shield and hull one that a float holds.
    bool exactInDouble() const;
    // The counts of the target's groups after one of its units is destroyed.
    void countLoss(std::size_t defIndex, CombatGroup& target);
    std::int32_t regenShields();
    // The report's counts of units present at a round's start, and after it of those destroyed.
    void startReport(std::int32_t round);
    void finishReport();
    // Counts one shot of side `firing` at the unit in a slot, before it hits; domePick: a
    // dome's test drew it, repeat: a rapid-fire repeat. Returns the hull the hit leaves before
    // the explosion test.
    template <class Real>
    double countShot(std::size_t firing, const CombatGroup& shooter,
                     const UnitState<double>& target, bool domePick, bool repeat);
    // Counts the unit of target that the shot of side `firing` destroyed, with hullLeft, the hull
    // that countShot said the hit left.
    void countKill(std::size_t firing, const CombatGroup& shooter, const CombatGroup& target,
                   double hullLeft);

    SideUnits& side(int s) { return m_sides[static_cast<std::size_t>(s - 1)]; }
    const SideUnits& side(int s) const { return m_sides[static_cast<std::size_t>(s - 1)]; }

    std::vector<CombatGroupPlan> m_groupPlans;
    std::vector<SpeedGroup> m_speedGroups;
    std::array<SideUnits, 2> m_sides;
    // Each side's groups of each speed group, [first, end) by entry of speedGroups.
    std::array<std::vector<std::array<std::uint32_t, 2>>, 2> m_groupsBySpeed;
    std::uint64_t m_shots = 0;
    const BattleControl* m_control = nullptr;       // of the running simulate
    std::uint64_t m_nextCheck = ~std::uint64_t{0};  // shot count of the next checkpoint()
    bool m_stopped = false;
    // Tests follow the checkpoints through this (tests/engine/support/probes.h); null in the
    // program.
    std::function<void(std::uint64_t shots)>* m_onCheckpoint = nullptr;
    // Shots may be worked out in double and units kept as floats, see exactInDouble().
    bool m_doubleExact = false;
    // What the groups were built from, and the speed groups' counts at the start.
    struct BuiltFor {
        TechLevels tech;
        std::array<std::int32_t, kTypeCount + 1> attackerCounts{}, defenderCounts{};
        std::vector<CombatGroupPlan> groupPlans;
        std::vector<SpeedGroup> speedGroups;
        bool valid = false;
    } m_built;
    // A side alone fetches the units of its coming targets ahead from this many target units on
    // (fire_alone.cpp: where the units, as floats, take eight times the processor's own cache);
    // tests move it to send battles through either path.
    static std::uint32_t prefetchFromSlots();
    std::uint32_t m_prefetchFrom = prefetchFromSlots();
    RoundObserver* m_observer = nullptr;
    // Tests and benchmarks may end a battle sooner (tests/engine/support/probes.h).
    std::int32_t m_lastRound = kMaxRounds;
    RoundReport m_report;  // of the round being fought, when observed
};

}  // namespace tavrel
