/*
 * Fights a battle literally, unit by unit and shot by shot, drawing a number for each chance as it
 * comes up. The planned groups are sorted by falling speed and laid out as one unit list per side;
 * each round then walks the speed groups from fastest to slowest, and afterwards shields are
 * restored and the outcome is read off. A shooter's place in its list is computed from the living
 * counts per speed, so lists and counts have to change together at each loss. The order and number
 * of draws are part of the behaviour: an added or skipped draw shifts those that follow.
 */
#include "literal_battle.h"

#include <algorithm>

#include "engine/battle.h"
#include "engine/random.h"
#include "tests/engine/support/probes.h"
#include "textnum/textnum.h"

namespace tavrel::literal {

namespace {

struct CombatGroup {
    std::int32_t count, side, type, speed;
};

template <class Draws>
class LiteralBattle {
  public:
    LiteralBattle(const TechLevels& tech, Draws& draws, Removal removal, const TargetBias& bias)
        : m_tech(tech), m_draws(draws), m_removal(removal), m_bias(bias) {}

    std::vector<CombatGroup> groupPlans;
    // Living units per speed, both sides together, fastest first. The counts carry over from round
    // to round, and a group that has died out stays in the list with count 0.
    std::vector<SpeedGroup> speedGroups;
    // Each list runs from fastest to slowest with the units of one type side by side; target
    // choice, removal and the shooter positions rely on this.
    std::vector<Unit> attackerUnits, defenderUnits;
    std::uint64_t shots = 0;

    std::vector<Unit>& units(int side) { return side == 1 ? attackerUnits : defenderUnits; }

    int findSpeedGroup(std::int32_t speed) const {
        for (int i = 0; i < static_cast<int>(speedGroups.size()); ++i) {
            if (speedGroups[static_cast<std::size_t>(i)].speed == speed)
                return i;
        }
        return -1;
    }

    // Counts below 1 give no group. Groups of both sides with equal speed share one speed group,
    // which is what lets them fire in alternation.
    void planGroups(const std::array<std::int32_t, kTypeCount + 1>& attackerCounts,
                    const std::array<std::int32_t, kTypeCount + 1>& defenderCounts) {
        speedGroups.clear();
        groupPlans.clear();
        for (int side = 1; side <= 2; ++side) {
            for (int type = 1; type <= 23; ++type) {
                const std::int32_t n = side == 1 ? attackerCounts[type] : defenderCounts[type];
                if (n >= 1)
                    groupPlans.push_back({n, side, type, unitSpeed(type, side, m_tech)});
            }
        }
        const int n = static_cast<int>(groupPlans.size());
        // This selection sort is not stable, and its swaps settle the order of groups with equal
        // speed. Speeds 5 (A), 5 (B), 9 (C) end as C, B, A, because C changes places with A.
        // Another sort could lay the units out differently and so change which unit a draw hits.
        for (int i = 0; i < n - 1; ++i) {
            int best = i;
            for (int j = i + 1; j < n; ++j) {
                if (groupPlans[j].speed > groupPlans[best].speed)
                    best = j;
            }
            const CombatGroup tmp = groupPlans[i];
            groupPlans[i] = groupPlans[best];
            groupPlans[best] = tmp;
        }
        for (const CombatGroup& g : groupPlans) {
            int k = findSpeedGroup(g.speed);
            if (k == -1) {
                speedGroups.push_back({g.speed, 0, 0, 0});
                k = static_cast<int>(speedGroups.size()) - 1;
            }
            speedGroups[k].count += g.count;
            if (g.side == 1)
                speedGroups[k].attackers += g.count;
            if (g.side == 2)
                speedGroups[k].defenders += g.count;
        }
    }

    // Appends to the lists without clearing them, so it runs once, after planGroups, on empty
    // lists.
    void buildUnits() {
        for (int side = 1; side <= 2; ++side) {
            for (const CombatGroup& g : groupPlans) {
                if (g.side != side)
                    continue;
                Unit u;
                u.speed = g.speed;
                u.type = g.type;
                u.attack = unitAttack(g.type, side, m_tech);
                u.shield = unitShield(g.type, side, m_tech);
                u.hull = unitHull(g.type, side, m_tech);
                for (std::int32_t c = 0; c < g.count; ++c)
                    units(side).push_back(u);
            }
        }
    }

    // The list must not be empty; chooseTarget sees to that. Without a bias on this side exactly
    // one number is drawn.
    int randomTarget(int side) {
        const std::vector<Unit>& l = units(side);
        const int pos = static_cast<int>(m_draws.below(static_cast<std::uint32_t>(l.size())));
        if (m_bias.extra == 0 || side != m_bias.side || l[pos].type == m_bias.type)
            return pos;
        // A shot at another unit goes to one of the favoured type instead with the chance that
        // makes that type's share of the shots (1 + extra) times its share q of the units:
        // extra x q / (1 - q).
        std::vector<int> favoured;
        for (int i = 0; i < static_cast<int>(l.size()); ++i) {
            if (l[i].type == m_bias.type)
                favoured.push_back(i);
        }
        // q cannot be 1 here, since the first pick would then have been of the favoured type and
        // returned above. With 20 favoured units among 100 and extra = 1, the chance is 0.2 / 0.8
        // = 0.25, and the type's share of shots becomes 0.2 + 0.8 x 0.25 = 0.4, twice its share of
        // units.
        const double q = static_cast<double>(favoured.size()) / static_cast<double>(l.size());
        constexpr std::uint32_t kSteps = 1u << 30;
        // Testing for an empty list first avoids both a needless draw and a pick from nothing.
        if (favoured.empty() || m_draws.below(kSteps) >= m_bias.extra * q / (1 - q) * kSteps)
            return pos;
        return favoured[m_draws.below(static_cast<std::uint32_t>(favoured.size()))];
    }

    // A dome without a positive full shield counts as worn down to 0 %.
    bool domeDraws(int domeType, int side, const Unit& dome) {
        // r runs from 0 to 100, so a full shield draws the shot every time, one at 50 % in 51 of
        // 101 cases, and one at 0 % still in 1 of 101.
        const std::uint32_t r = m_draws.below(101);
        const double full = unitShield(domeType, side, m_tech);
        Extended percent = 0;
        if (full > 0)
            percent = 100.0L * dome.shield / full;
        return percent >= r;
    }

    // Domes are looked for by speed in the first two places, which depends on the list's falling
    // speed order. If the first dome fails its draw, a type 22 dome behind it gets a draw of its
    // own before the shot goes to a random unit.
    int chooseTarget(int side) {
        std::vector<Unit>& l = units(side);
        if (l.empty())
            return -1;
        if (l[0].speed == 500000002 && domeDraws(23, side, l[0]))
            return 0;
        if (l[0].speed == 500000001 && domeDraws(22, side, l[0]))
            return 0;
        if (l.size() >= 2 && l[1].speed == 500000001 && domeDraws(22, side, l[1]))
            return 1;
        return randomTarget(side);
    }

    // A hull at or below 0 is lost without a draw. Otherwise r runs from 1 to 50 for types up to
    // 15, and from 1 to 30 above. At 40 % hull a type up to 15 falls for r = 41 to 50, 10 cases in
    // 50; from 50 % on it cannot fall. The number is drawn even for an undamaged hull.
    bool isDestroyed(int type, int side, double hull) {
        if (hull <= 0)
            return true;
        const double p = static_cast<double>(100.0L * hull / unitHull(type, side, m_tech));
        std::uint32_t r;
        if (type <= 15) {
            r = m_draws.below(50) + 1;
        } else {
            r = m_draws.below(30) + 1;
        }
        return r > p;
    }

    // Domes stand outside the 21 x 21 table and take the entry 0.
    bool rapidFireAgain(int firing, int hit) {
        std::int32_t v = 0;
        if (firing <= 21 && hit <= 21)
            v = rapidFire[firing][hit];
        if (v < 2)
            return false;
        // For v = 5, r is 0 to 4 and the unit fires on unless r is 4, a chance of 4 in 5. Entries
        // below 2 end the fire without a draw.
        const std::uint32_t r = m_draws.below(static_cast<std::uint32_t>(v));
        return r + 1 < static_cast<std::uint32_t>(v);
    }

    // firedEnd: the end of the units that fired in this round, when the unit's group is in the
    // speed group that fires now; otherwise 0.
    void delItem(std::vector<Unit>& l, int pos, int firedEnd) {
        const bool dome = l[pos].speed == 500000001 || l[pos].speed == 500000002;
        if (m_removal == Removal::KeepOrder || dome) {
            l.erase(l.begin() + pos);
            return;
        }
        // The unit's group: the units of its type, which stand together.
        int first = pos;
        int end = pos + 1;
        while (first > 0 && l[first - 1].type == l[pos].type)
            --first;
        while (end < static_cast<int>(l.size()) && l[end].type == l[pos].type)
            ++end;
        // The group's units that fired stand first: the last of them takes a fired unit's place,
        // and the group's last unit the place left free.
        const int fired = std::clamp(firedEnd, first, end);
        // With a group at 10 to 15 and firedEnd 13, a loss at 11 moves unit 12 to 11 and unit 15
        // to 12. The fired units are then 10 and 11, and 12 is the next to fire.
        if (pos < fired) {
            l[pos] = l[fired - 1];
            l[fired - 1] = l[end - 1];
        } else {
            l[pos] = l[end - 1];
        }
        l.erase(l.begin() + (end - 1));
    }

    void decSpeedCount(std::int32_t speed, int side) {
        // The result needs no check for -1: each unit took its speed from a planned group, and
        // speed groups are not removed.
        const int k = findSpeedGroup(speed);
        speedGroups[k].count -= 1;
        if (side == 1)
            speedGroups[k].attackers -= 1;
        if (side == 2)
            speedGroups[k].defenders -= 1;
    }

    void fightRound() {
        // For each side, the index of its first unit in the current speed group, which equals the
        // number of its living units in the faster groups.
        int groupStart[3] = {0, 0, 0};
        for (std::size_t gi = 0; gi < speedGroups.size(); ++gi) {
            // A reference, so losses booked by decSpeedCount show in G at once, while turns keeps
            // the count from before the group's first shot.
            const SpeedGroup& G = speedGroups[gi];
            const std::int32_t turns = G.count;
            if (turns != 0) {
                int inGroup[3] = {0, G.attackers, G.defenders};
                int fired[3] = {0, 0, 0};
                // Starting at 2 makes the flip below give side 1 the first shot. Three attackers
                // and one defender without losses fire in the order 1, 2, 1, 1.
                int firing = 2;
                for (std::int32_t turn = 1; turn <= turns; ++turn) {
                    firing = firing == 1 ? 2 : 1;
                    // Losses among units that have not fired leave turns over. Past this check at
                    // least one side has a unit still to fire, so the two switches below cannot
                    // settle on a finished side.
                    if (fired[1] >= inGroup[1] && fired[2] >= inGroup[2])
                        break;
                    if (firing == 1 && fired[1] >= inGroup[1])
                        firing = 2;
                    if (firing == 2 && fired[2] >= inGroup[2])
                        firing = 1;
                    const int targetSide = firing == 1 ? 2 : 1;
                    // This place holds through a whole run of rapid fire, because the shots remove
                    // units from the other side's list alone.
                    const int shooterPos = groupStart[firing] + fired[firing];
                    bool again = true;
                    while (again) {
                        const Unit shooter = units(firing)[shooterPos];
                        const int pos = chooseTarget(targetSide);
                        if (pos == -1)
                            return;
                        ++shots;
                        // Reports the shot to draw sources that have a matching shot function; for
                        // others the call is not compiled.
                        if constexpr (requires { m_draws.shot(1, std::size_t{}, std::size_t{}); }) {
                            m_draws.shot(firing, static_cast<std::size_t>(shooterPos),
                                         static_cast<std::size_t>(pos));
                        }
                        Unit& target = units(targetSide)[pos];
                        // Speed and type are copied because target no longer refers to the unit
                        // hit once delItem has changed the list.
                        const std::int32_t targetSpeed = target.speed;
                        const int targetType = target.type;
                        const Extended A = shooter.attack;
                        Extended S = target.shield;
                        Extended H = target.hull;
                        // The shield takes its part first and the rest goes to the hull: attack 50
                        // on shield 10 and hull 400 leaves shield 0 and hull 360.
                        if (A >= S) {
                            H = (H - A) + S;
                            S = 0;
                        } else {
                            S = S - A;
                        }
                        const double hull = static_cast<double>(H);
                        if (isDestroyed(targetType, targetSide, hull)) {
                            // Taken before the counters below change, since delItem needs the end
                            // of the fired units as it stood with the lost unit among them.
                            const int firedEnd = targetSpeed == G.speed
                                                     ? groupStart[targetSide] + fired[targetSide]
                                                     : 0;
                            decSpeedCount(targetSpeed, targetSide);
                            if (targetSpeed == G.speed) {
                                // A lost unit that had already fired shifts the rest down by one,
                                // so fired drops too; otherwise the next unit in line would miss
                                // its turn.
                                if (pos < groupStart[targetSide] + fired[targetSide]) {
                                    fired[targetSide] -= 1;
                                }
                                inGroup[targetSide] -= 1;
                            }
                            // A loss in a faster group moves this whole speed group one place
                            // forward.
                            if (G.speed < targetSpeed)
                                groupStart[targetSide] -= 1;
                            delItem(units(targetSide), pos, firedEnd);
                        } else {
                            const double full = unitShield(targetType, targetSide, m_tech);
                            // A shield that holds regains a hundredth of its full value after the
                            // hit, up to full. At 10000, a hit of 50 leaves 9950 + 100, capped to
                            // 10000, so it costs nothing; a hit of 250 leaves 9850. A shield shot
                            // down to 0 regains nothing.
                            if (S > 0)
                                S = S + roundHalfEven(full / 100.0L);
                            if (S > full)
                                S = full;
                            target.shield = static_cast<double>(S);
                            target.hull = hull;
                        }
                        again = rapidFireAgain(shooter.type, targetType);
                    }
                    fired[firing] += 1;
                }
            }
            // G now counts the survivors, so the next group's start already allows for this
            // group's losses.
            groupStart[1] += G.attackers;
            groupStart[2] += G.defenders;
        }
    }

    // Shields return to full while hull damage stays for the next round. The result is 1 if only
    // attackers are left, -1 if only defenders are, and 0 otherwise.
    std::int32_t regenShields() {
        for (Unit& u : attackerUnits)
            u.shield = unitShield(u.type, 1, m_tech);
        for (Unit& u : defenderUnits)
            u.shield = unitShield(u.type, 2, m_tech);
        if (!attackerUnits.empty() && defenderUnits.empty())
            return 1;
        if (!defenderUnits.empty() && attackerUnits.empty())
            return -1;
        return 0;
    }

  private:
    // Held by reference, so the levels and the draw source must outlive the battle.
    const TechLevels& m_tech;
    Draws& m_draws;
    Removal m_removal;
    TargetBias m_bias;
};

}  // namespace

template <class Draws>
Result simulate(const TechLevels& tech,
                const std::array<std::int32_t, kTypeCount + 1>& attackerCounts,
                const std::array<std::int32_t, kTypeCount + 1>& defenderCounts, Draws& draws,
                const Options& options) {
    LiteralBattle<Draws> b(tech, draws, options.removal, options.bias);
    b.planGroups(attackerCounts, defenderCounts);
    b.buildUnits();
    Result r;
    std::int32_t round = 1;
    // If just one side has units, the first round ends at its first attempt to fire, with no shot
    // counted and the outcome decided.
    for (; round <= options.lastRound; ++round) {
        b.fightRound();
        r.outcome = b.regenShields();
        if (r.outcome != 0)
            break;
    }
    // Without a decision the loop leaves round one past the limit: with lastRound 6 it ends at 7,
    // and 6 is reported.
    r.rounds = round > options.lastRound ? options.lastRound : round;
    r.shots = b.shots;
    r.attackerUnits = std::move(b.attackerUnits);
    r.defenderUnits = std::move(b.defenderUnits);
    r.speedGroups = std::move(b.speedGroups);
    return r;
}

// The template's body is in this source file, so each draw source used elsewhere needs its own
// instantiation here, or linking fails.
template Result simulate<Random>(const TechLevels&, const std::array<std::int32_t, kTypeCount + 1>&,
                                 const std::array<std::int32_t, kTypeCount + 1>&, Random&,
                                 const Options&);
template Result simulate<DrawScript>(const TechLevels&,
                                     const std::array<std::int32_t, kTypeCount + 1>&,
                                     const std::array<std::int32_t, kTypeCount + 1>&, DrawScript&,
                                     const Options&);

}  // namespace tavrel::literal
