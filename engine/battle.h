#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/alive_set.h"
#include "engine/catalogue.h"
#include "engine/random.h"
#include "engine/textnum.h"

namespace tavrel {

// A combat group: all units of one type on one side.
struct TCF {
    std::int32_t count = 0, flotid = 0, shipid = 0, speed = 0;
};

// A speed group: the units of both sides that share one speed and fire in the same stretch.
struct TSpeed {
    std::int32_t speed = 0, count = 0, count1 = 0, count2 = 0;
};

// One combat unit as the rest of the program sees it.
struct TFlotItem {
    std::int32_t speed = 0, t = 0;
    double attack = 0, shield = 0, br = 0;
};

class DrawScript;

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

// The state of one battle: the unit counts, the groups built from them and the units that fight.
// Copyable, so that each thread of a batch simulation can own one.
class Battle {
  public:
    TechLevels tech;                                    // tech.tech1 / tech.tech2 (side 1 / 2)
    std::array<std::int32_t, kTypeCount + 1> ships1{};  // unit counts by type, index 1..23
    std::array<std::int32_t, kTypeCount + 1> ships2{};

    // Rebuilds cfList and speedList from the counts and the technology levels.
    void buildGroups();
    // Replaces the units of both sides with fresh ones for the groups of cfList.
    void buildFleets();
    // Index of the speed group with this speed, or -1.
    std::int32_t findSpeed(std::int32_t speed) const;

    const std::vector<TCF>& cfList() const { return m_cfList; }
    const std::vector<TSpeed>& speedList() const { return m_speedList; }

    // The living units of a side (1 or 2) in battle order.
    std::size_t flotSize(int side) const;
    TFlotItem flotItem(int side, std::size_t pos) const;

    // Sets the battle up and fights it: up to 10 rounds, fewer when a side is destroyed. The
    // survivors stay in the unit lists. A stopped battle returns at once, its lists valid but
    // their contents unspecified.
    BattleResult simulate(Random& rng, const BattleControl& control = {});
    // The same with draws taken from a script, for repeating exact situations.
    BattleResult simulate(DrawScript& draws, const BattleControl& control = {});

    // Empties the unit lists and gives back each per-battle buffer larger than keepBytes; the
    // smaller ones stay for the next battle on this object, which then allocates nothing.
    void trimMemory(std::size_t keepBytes = std::size_t{64} << 20);

    // Units left per type after simulate.
    std::array<std::int32_t, kTypeCount + 1> survivors(int side) const;
    // Shots fired by the last simulate, rapid-fire repeats included.
    std::uint64_t shots() const { return m_shots; }

  private:
    friend struct BattleProbe;

    // Large battles hit their units at random, one cache line each; on Linux they are asked for
    // huge pages so that those hits do not also miss the address translation.
    template <class T>
    struct UnitAllocator {
        using value_type = T;
        UnitAllocator() = default;
        template <class U>
        UnitAllocator(const UnitAllocator<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(allocateUnits(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) { releaseUnits(p, n * sizeof(T)); }
        bool operator==(const UnitAllocator&) const = default;
    };
    static constexpr std::size_t kHugePage = std::size_t{1} << 21;
    static void* allocateUnits(std::size_t bytes);
    static void releaseUnits(void* p, std::size_t bytes);

    // Per-unit state: what a shot changes. Everything else belongs to the unit's group.
    struct Cell {
        double shield = 0, br = 0;
    };

    // The units of one combat group on one side, with the values they share.
    struct Group {
        std::int32_t type = 0, speed = 0;
        std::uint32_t speedIndex = 0;  // its entry of speedList
        double attack = 0, shield = 0, br = 0;
        Extended shieldBonus = 0;          // full shield / 100, halves to even
        double safeHull = 0;               // above this a hit cannot make the unit explode
        std::uint32_t explodeBound = 50;   // the explosion draw: 50 for ships, 30 for the rest
        std::uint32_t begin = 0, end = 0;  // slots; begin is a multiple of 64
        std::uint32_t alive = 0;
        std::array<std::int32_t, kTypeCount + 1> rapid{};  // rapid-fire entry by type hit
        // survivalHulls[r]: the least hull that survives the explosion draw r (1 .. bound),
        // when known for this battle; else the test divides.
        std::array<double, 51> survivalHulls{};
        bool survivalKnown = false;

        template <class Real>
        void findSurvivalHulls();
    };

    // One side's units: slots grouped by combat group, fastest first, holes where units died
    // during the round; the holes are closed between rounds.
    struct Side {
        std::vector<Group> groups;
        std::vector<Cell, UnitAllocator<Cell>> cells;
        std::vector<std::uint8_t> wordGroup;  // group of every 64-slot word
        AliveSet alive;
        double smallDomeFull = 0, largeDomeFull = 0;
        std::uint32_t frontSlot = 0;  // no living unit before it

        void mapWords();
        bool hasDomes() const;
        // Closes the holes of the round's losses and restores every shield.
        void compact();
    };

    template <class Draws>
    BattleResult run(Draws& draws, const BattleControl& control);
    // Publishes the shots and looks at the stop flag; true when the battle is to stop. Sets
    // the shot count of the next look.
    bool checkpoint();
    // Shots between two looks at the control.
    static constexpr std::uint64_t kCheckShots = std::uint64_t{1} << 16;
    template <class Draws>
    void fightRound(Draws& draws);
    // The turns of one unit: a shot, and more while rapid fire allows. False when the other side
    // has no unit left, which ends the round.
    template <class Draws>
    bool fireTurn(std::size_t firing, std::uint32_t slot, const Group& shooter, Draws& draws);
    // The remaining turns of a speed group once only one side has units left to fire in it.
    template <class Draws>
    bool fireRest(std::size_t firing, std::uint32_t cursor, std::uint32_t limit, std::size_t group,
                  Draws& draws);
    // fireRest for the generator, looking ahead to fetch targets early; any surprise from the
    // dome rules is left to the plain path.
    template <class Real>
    bool fireAhead(std::size_t firing, std::uint32_t cursor, std::uint32_t limit, std::size_t group,
                   Random& generator);
    // fireAhead for a stretch without rapid fire whose target groups react alike to each
    // shooter group; -1, having done nothing, for any other stretch; else as fireRest.
    template <class Real>
    int fireLean(std::size_t firing, std::uint32_t cursor, std::uint32_t limit, std::size_t group,
                 Random& generator);
    // Whether every further shot of the shooter's group goes to the other side's first unit, a
    // dome, and leaves it exactly as it is.
    bool unchangedDome(const Group& shooter, Side& def) const;
    // The shield and hull after a hit, before the explosion test, formed in Real: Extended, or
    // double in a battle where that gives the same bits (see m_wholeValues).
    template <class Real>
    static void damage(double attack, const Cell& cell, Real& shield, double& hull);
    // The hull left as a share of the full hull, in percent, formed in Real.
    template <class Real>
    static double hullShare(double hull, double br);
    // A standing shield gains a hundredth of the full one, up to the full one.
    template <class Real>
    static Real restoredShield(Real shield, const Group& g);
    // Damage, explosion test and, for a survivor, its new shield and hull; true when the unit
    // is destroyed. explosionDraw() makes the explosion draw, 0 .. explodeBound - 1, when the
    // test needs one.
    template <class Real, class ExplosionDraw>
    static bool strike(double attack, Cell& cell, const Group& target, ExplosionDraw explosionDraw);
    // Whether every value the shots work with stays a whole number far inside double's range.
    bool wholeValues() const;
    // A destroyed unit leaves its side's list and its groups' counts at once.
    void remove(Side& def, std::size_t defIndex, Group& target, std::uint32_t slot);
    // One hit on the unit in a slot of the other side; true when the shooter fires again.
    template <class Draws>
    bool hit(const Group& shooter, Side& def, std::size_t defIndex, std::uint32_t slot,
             Draws& draws);
    template <class Draws>
    std::uint32_t chooseTarget(Side& side, Draws& draws);
    std::int32_t regenShields();

    Side& side(int s) { return m_sides[static_cast<std::size_t>(s - 1)]; }
    const Side& side(int s) const { return m_sides[static_cast<std::size_t>(s - 1)]; }

    std::vector<TCF> m_cfList;
    std::vector<TSpeed> m_speedList;
    std::array<Side, 2> m_sides;
    std::uint64_t m_shots = 0;
    const BattleControl* m_control = nullptr;       // of the running simulate
    std::uint64_t m_nextCheck = ~std::uint64_t{0};  // shot count of the next checkpoint()
    bool m_stopped = false;
    // Tests follow the checkpoints through this (battle_probe.h); null in the program.
    std::function<void(std::uint64_t shots)>* m_onCheckpoint = nullptr;
    bool m_wholeValues = false;  // shots may be worked out in double, see wholeValues()
};

// A draw source that replays scripted values and logs what was asked of it, so that a test can
// force a situation and then check how many draws of which size the battle made.
class DrawScript {
  public:
    // After the script runs out every draw gives min(after, n - 1).
    explicit DrawScript(std::vector<std::uint32_t> script, std::uint32_t after = 0)
        : m_script(std::move(script)), m_after(after) {}

    // Throws std::logic_error when a scripted value does not fit the draw.
    std::uint32_t below(std::uint32_t n);
    std::uint64_t draws() const { return m_bounds.size(); }
    // The n of every draw so far, in order.
    const std::vector<std::uint32_t>& bounds() const { return m_bounds; }

    // One shot as the battle fired it: the firing side, the shooter's and the target's positions.
    struct Shot {
        int side = 0;
        std::size_t shooter = 0, target = 0;
        bool operator==(const Shot&) const = default;
    };
    void shot(int side, std::size_t shooter, std::size_t target) {
        m_shots.push_back({side, shooter, target});
    }
    const std::vector<Shot>& shotLog() const { return m_shots; }

    // Sets the flag as the draw with this index (counted from 0) is made, standing in for a
    // watcher that asks to stop at an exact moment.
    void raiseAt(std::uint64_t draw, std::atomic<bool>& flag) {
        m_raiseAt = draw;
        m_raise = &flag;
    }

  private:
    std::vector<std::uint32_t> m_script;
    std::uint32_t m_after = 0;
    std::vector<std::uint32_t> m_bounds;
    std::vector<Shot> m_shots;
    std::uint64_t m_raiseAt = 0;
    std::atomic<bool>* m_raise = nullptr;
};

}  // namespace tavrel
