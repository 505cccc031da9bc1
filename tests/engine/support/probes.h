#pragma once

// Probes for the engine's tests and benchmarks, not for the program: the generator's words set by
// hand, and a look inside a Battle at its units, its buffers and its checkpoints, and the battle
// fought on scripted draws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/battle.h"
#include "tests/engine/support/draw_script.h"

namespace tavrel {

// One living unit as a test reads it: its group's speed, type and attack, its shield and hull now.
struct LivingUnit {
    std::int32_t speed = 0, type = 0;
    double attack = 0, shield = 0, hull = 0;
};

// Narrows a generator's look-ahead, so that tests reach the battle's paths for a look-ahead
// that runs out, which full-width windows reach about once in 10^8 draws; or sets its next words,
// so that a test forces the exact draws, rejected words included, that the fast paths read ahead.
struct RandomProbe {
    static void setLookAhead(Random& r, std::uint32_t words) {
        r.m_lookAhead = words < Random::kLookAheadWords ? words : Random::kLookAheadWords;
    }

    // Words that setWords takes at most.
    static constexpr std::uint32_t kMaxWords = Random::kBuffer;

    // The generator's next words are these, in order; the words it had waiting are dropped, and
    // after these it goes on from its state as if they had not been there.
    static void setWords(Random& r, const std::vector<std::uint32_t>& words) {
        if (words.size() > kMaxWords)
            throw std::length_error("more scripted words than the generator's buffer holds");
        for (std::size_t i = 0; i < words.size(); ++i)
            r.m_buf[(r.m_pos + i) % Random::kBuffer] = words[i];
        r.m_end = r.m_pos + words.size();
    }

    // A word that below(n) takes at once and turns into value (value < n < 2^31): the middle of
    // the range of words that give it.
    static std::uint32_t wordFor(std::uint32_t value, std::uint32_t n) {
        return static_cast<std::uint32_t>(
            ((std::uint64_t{value} << 32) + (std::uint64_t{1} << 31)) / n);
    }
    // A word that below(n) rejects for every n that is not a power of two.
    static constexpr std::uint32_t kRejected = 0;
};

// Reaches a Battle's insides: the battle on scripted draws, its set-up steps and units one by
// one, and what it holds on to, so that tests can see buffers reused and given back.
struct BattleProbe {
    // simulate on scripted draws, for repeating exact situations.
    static BattleResult simulate(Battle& b, DrawScript& draws, const BattleControl& control = {}) {
        return b.run(draws, control);
    }
    // The first step of simulate alone: the groups from the counts and the technology levels.
    static void planGroups(Battle& b) { b.planGroups(); }
    // The unit at a position among a side's (1 or 2) living units, in battle order.
    static LivingUnit unitAt(const Battle& b, int side, std::size_t pos) {
        const SideUnits& sd = b.side(side);
        if (pos >= sd.living.total())
            throw std::out_of_range("no unit at this position");
        std::uint32_t group = 0;
        const std::uint32_t slot = sd.slotOf(static_cast<std::uint32_t>(pos), group);
        const CombatGroup& g = sd.groups[group];
        const UnitState<double> unit = sd.cells.at(slot);
        return LivingUnit{g.speed, g.type, g.attack, unit.shield, unit.hull};
    }
    // Bytes reserved by every per-battle buffer of both sides and the group lists.
    static std::size_t bufferBytes(const Battle& b) {
        std::size_t bytes =
            (b.m_groupPlans.capacity() + b.m_built.groupPlans.capacity()) *
                sizeof(CombatGroupPlan) +
            (b.m_speedGroups.capacity() + b.m_built.speedGroups.capacity()) * sizeof(SpeedGroup);
        for (const SideUnits& sd : b.m_sides)
            bytes += sd.groups.capacity() * sizeof(CombatGroup) + sd.cells.bufferBytes();
        for (const auto& ranges : b.m_groupsBySpeed)
            bytes += ranges.capacity() * sizeof(ranges[0]);
        return bytes;
    }
    // Calls `hook` with the shot count at every look at the control, until set back to null.
    static void onCheckpoint(Battle& b, std::function<void(std::uint64_t)>* hook) {
        b.m_onCheckpoint = hook;
    }
    // A side firing alone fetches its coming targets early from this many target units on:
    // prefetchFrom() unless set otherwise.
    static std::uint32_t prefetchFrom() { return Battle::prefetchFromSlots(); }
    static void setPrefetchFrom(Battle& b, std::uint32_t units) { b.m_prefetchFrom = units; }
    // Ends the coming battles after `rounds` rounds (1 .. kMaxRounds) at most, as a simulator that
    // fights fewer rounds would: a benchmark compares the same rounds of a battle with it.
    static void setLastRound(Battle& b, std::int32_t rounds) {
        if (rounds < 1 || rounds > kMaxRounds)
            throw std::out_of_range("a battle lasts 1 to " + std::to_string(kMaxRounds) +
                                    " rounds");
        b.m_lastRound = rounds;
    }
    // Whether a side keeps its units as floats rather than doubles.
    static bool unitsAsFloats(const Battle& b, int side) {
        return b.side(side).cells.holdsFloats();
    }
    // Where a side's units live: the same address after a second battle means no new buffer.
    static const void* unitStorage(const Battle& b, int side) {
        return b.m_sides[static_cast<std::size_t>(side - 1)].cells.storage();
    }
};

}  // namespace tavrel
