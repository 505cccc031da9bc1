#include "engine/battle.h"

#include <stdexcept>
#include <string>

#include "engine/textnum.h"

namespace tavrel {

namespace {

// Domes have no row or column in the rapid-fire table: a pair with a dome on either end never
// earns another shot, and no draw is made for it.
std::int32_t rapidFireEntry(int firing, int hit) {
    if (firing > kRapidFireTypes || hit > kRapidFireTypes)
        return 0;
    return rapidFire[firing][hit];
}

// Share of a dome's full shield still standing, in percent. A side whose shield level makes the
// full shield 0 or negative has domes without a shield: they count as 0 %, like a worn-down
// dome, instead of dividing by zero or turning a negative shield into a full one.
Extended domePercent(double shield, double full) {
    if (!(full > 0))
        return 0;
    return 100.0L * static_cast<Extended>(shield) / static_cast<Extended>(full);
}

}  // namespace

std::uint32_t DrawScript::below(std::uint32_t n) {
    m_bounds.push_back(n);
    const std::size_t i = m_bounds.size() - 1;
    if (i >= m_script.size())
        return m_after < n ? m_after : n - 1;
    if (m_script[i] >= n) {
        throw std::logic_error("scripted draw " + std::to_string(i) + " is " +
                               std::to_string(m_script[i]) + ", not below " + std::to_string(n));
    }
    return m_script[i];
}

void Battle::buildGroups() {
    // 1. Start afresh.
    m_speedList.clear();
    m_cfList.clear();
    // 2. One group per side and type present, side 1 first, types in order.
    for (int side = 1; side <= 2; ++side) {
        const auto& ships = side == 1 ? ships1 : ships2;
        for (int type = 1; type <= kTypeCount; ++type) {
            if (ships[type] >= 1) {
                m_cfList.push_back({ships[type], side, type, getSpeed(type, side, tech)});
            }
        }
    }
    // 3. Selection sort, fastest first; the exchanges decide the order among equal speeds.
    for (std::size_t i = 0; i + 1 < m_cfList.size(); ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j < m_cfList.size(); ++j) {
            if (m_cfList[j].speed > m_cfList[best].speed)
                best = j;
        }
        if (best != i)
            std::swap(m_cfList[i], m_cfList[best]);
    }
    // 4. Speed groups in the order of the sorted groups.
    for (const TCF& cf : m_cfList) {
        std::int32_t k = findSpeed(cf.speed);
        if (k == -1) {
            m_speedList.push_back({cf.speed, 0, 0, 0});
            k = static_cast<std::int32_t>(m_speedList.size() - 1);
        }
        TSpeed& sg = m_speedList[static_cast<std::size_t>(k)];
        sg.count += cf.count;
        (cf.flotid == 1 ? sg.count1 : sg.count2) += cf.count;
    }
}

std::int32_t Battle::findSpeed(std::int32_t speed) const {
    for (std::size_t i = 0; i < m_speedList.size(); ++i) {
        if (m_speedList[i].speed == speed)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

void Battle::buildFleets() {
    m_flot1.clear();
    m_flot2.clear();
    for (int side = 1; side <= 2; ++side) {
        for (const TCF& cf : m_cfList) {
            if (cf.flotid != side)
                continue;
            const TFlotItem unit{cf.speed, cf.shipid, getAttack(cf.shipid, side, tech),
                                 getShield(cf.shipid, side, tech), getBr(cf.shipid, side, tech)};
            flot(side).insert(flot(side).end(), static_cast<std::size_t>(cf.count), unit);
        }
    }
}

std::size_t Battle::flotSize(int side) const {
    return flot(side).size();
}

TFlotItem Battle::flotItem(int side, std::size_t pos) const {
    return flot(side).at(pos);
}

std::array<std::int32_t, kTypeCount + 1> Battle::survivors(int side) const {
    std::array<std::int32_t, kTypeCount + 1> left{};
    for (const TFlotItem& u : flot(side))
        ++left[static_cast<std::size_t>(u.t)];
    return left;
}

std::int32_t Battle::simulate(std::int32_t& outcome, Random& rng) {
    return run(outcome, rng);
}

std::int32_t Battle::simulate(std::int32_t& outcome, DrawScript& draws) {
    return run(outcome, draws);
}

template <class Draws>
std::int32_t Battle::run(std::int32_t& outcome, Draws& draws) {
    m_shots = 0;
    m_speedList.clear();
    buildGroups();
    buildFleets();
    std::int32_t round = 1;
    outcome = 0;
    for (;; ++round) {
        fightRound(draws);
        outcome = regenShields();
        if (outcome != 0 || round == 10)
            break;
    }
    return round;
}

template <class Draws>
bool Battle::fightRound(Draws& draws) {
    std::array<std::size_t, 3> groupStart{}, inGroup{}, fired{};
    for (std::size_t g = 0; g < m_speedList.size(); ++g) {
        const std::int32_t turns = m_speedList[g].count;
        const std::int32_t gSpeed = m_speedList[g].speed;
        if (turns > 0) {
            inGroup[1] = static_cast<std::size_t>(m_speedList[g].count1);
            inGroup[2] = static_cast<std::size_t>(m_speedList[g].count2);
            fired[1] = fired[2] = 0;
            int side = 2;
            for (std::int32_t turn = 0; turn < turns; ++turn) {
                side = 3 - side;
                if (fired[1] >= inGroup[1] && fired[2] >= inGroup[2])
                    break;
                if (side == 1 && fired[1] >= inGroup[1])
                    side = 2;
                if (side == 2 && fired[2] >= inGroup[2])
                    side = 1;
                const int target = 3 - side;
                const std::size_t shooterPos = groupStart[side] + fired[side];
                const int shooterType = flot(side)[shooterPos].t;
                const double attack = flot(side)[shooterPos].attack;
                for (;;) {
                    const std::int32_t pos = chooseTarget(target, draws);
                    if (pos == -1)
                        return false;
                    ++m_shots;
                    if constexpr (requires { draws.shot(side, shooterPos, std::size_t{}); }) {
                        draws.shot(side, shooterPos, static_cast<std::size_t>(pos));
                    }
                    auto& list = flot(target);
                    const auto upos = static_cast<std::size_t>(pos);
                    TFlotItem& victim = list[upos];
                    const int victimType = victim.t;
                    Extended s = victim.shield;
                    double h = victim.br;
                    if (attack >= victim.shield) {
                        h = static_cast<double>((static_cast<Extended>(h) - attack) + s);
                        s = 0;
                    } else {
                        s = s - attack;
                    }
                    if (isDestroyed(victimType, target, h, draws)) {
                        decSpeedCount(victim.speed, target);
                        if (victim.speed == gSpeed) {
                            if (upos < groupStart[target] + fired[target])
                                --fired[target];
                            --inGroup[target];
                        }
                        if (gSpeed < victim.speed)
                            --groupStart[target];
                        list.erase(list.begin() + pos);
                    } else {
                        const double full = getShield(victimType, target, tech);
                        if (s > 0)
                            s += static_cast<Extended>(roundHalfEven(full / 100.0L));
                        if (s > full)
                            s = full;
                        victim.shield = static_cast<double>(s);
                        victim.br = h;
                    }
                    const std::int32_t v = rapidFireEntry(shooterType, victimType);
                    if (v < 2)
                        break;
                    if (!(draws.below(static_cast<std::uint32_t>(v)) + 1 <
                          static_cast<std::uint32_t>(v))) {
                        break;
                    }
                }
                ++fired[side];
            }
        }
        groupStart[1] += static_cast<std::size_t>(m_speedList[g].count1);
        groupStart[2] += static_cast<std::size_t>(m_speedList[g].count2);
    }
    return true;
}

template <class Draws>
std::int32_t Battle::chooseTarget(int side, Draws& draws) const {
    const auto& list = flot(side);
    if (list.empty())
        return -1;
    if (list[0].speed == kLargeDomeSpeed) {
        const auto r = draws.below(101);
        if (domePercent(list[0].shield, getShield(23, side, tech)) >= r)
            return 0;
    }
    if (list[0].speed == kSmallDomeSpeed) {
        const auto r = draws.below(101);
        if (domePercent(list[0].shield, getShield(22, side, tech)) >= r)
            return 0;
    }
    if (list.size() >= 2 && list[1].speed == kSmallDomeSpeed) {
        const auto r = draws.below(101);
        if (domePercent(list[1].shield, getShield(22, side, tech)) >= r)
            return 1;
    }
    return static_cast<std::int32_t>(draws.below(static_cast<std::uint32_t>(list.size())));
}

template <class Draws>
bool Battle::isDestroyed(int type, int side, double hull, Draws& draws) const {
    if (hull <= 0)
        return true;
    // The hull never grows, so a positive hull implies a positive full hull: p is well defined.
    const double p =
        static_cast<double>(100.0L * hull / static_cast<Extended>(getBr(type, side, tech)));
    const std::uint32_t r = type <= 15 ? draws.below(50) + 1 : draws.below(30) + 1;
    return r > p;
}

std::int32_t Battle::regenShields() {
    for (int side = 1; side <= 2; ++side) {
        for (TFlotItem& u : flot(side))
            u.shield = getShield(u.t, side, tech);
    }
    if (!m_flot1.empty() && m_flot2.empty())
        return 1;
    if (m_flot1.empty() && !m_flot2.empty())
        return -1;
    return 0;
}

void Battle::decSpeedCount(std::int32_t speed, int side) {
    const std::int32_t k = findSpeed(speed);
    if (k == -1)
        return;
    TSpeed& sg = m_speedList[static_cast<std::size_t>(k)];
    --sg.count;
    --(side == 1 ? sg.count1 : sg.count2);
}

}  // namespace tavrel
