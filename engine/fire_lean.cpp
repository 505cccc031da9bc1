// The lean look-ahead path: a stretch without rapid fire, one side firing, whose target groups
// react alike to each shooter group.

#include <algorithm>
#include <array>

#include "engine/battle.h"
#include "engine/look_ahead.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

using namespace lookahead;

template <class Real>
int Battle::fireLean(std::size_t f, std::uint32_t cursor, std::uint32_t limit, std::size_t gi,
                     Random& generator) {
    // The common stretch: no shot of it can earn rapid fire, and to each shooter group every
    // target group that still has units reacts alike (destroyed outright by any hit, or tested
    // for explosion with one bound). Then a shot draws its target, and its explosion test when
    // the hull is left above 0, and nothing else; which unit fires matters only through its
    // group's attack, and the shots of each group are counted in advance. Every real draw is
    // still made as the plain path makes it; a forecast of the coming targets, read from the
    // generator's next words, only gives each search a candidate close to the answer and
    // fetches the unit early.
    SideUnits& att = m_sides[f];
    SideUnits& def = m_sides[f ^ 1];
    // 1. The plan: the shots of each shooter group, and what they do. -1 when this is not such
    //    a stretch.
    struct Shooters {
        double attack = 0;
        std::uint32_t shots = 0;
        bool sure = false;  // every hit destroys its target without an explosion draw
    };
    std::array<Shooters, kTypeCount> plan{};
    std::uint32_t groups = 0;
    for (std::size_t g = gi; g < att.groups.size() && att.groups[g].begin < limit; ++g) {
        const CombatGroup& shooter = att.groups[g];
        bool first = true, sure = false;
        std::uint32_t bound = 0;
        for (const CombatGroup& tg : def.groups) {
            if (tg.alive == 0)
                continue;
            const bool kills = rules::surelyDestroys(shooter.attack, tg);
            if (shooter.rapid[static_cast<std::size_t>(tg.type)] >= 2)
                return -1;
            if (first) {
                sure = kills;
                bound = tg.explodeBound;
                first = false;
            } else if (kills != sure || (!sure && tg.explodeBound != bound)) {
                return -1;
            }
        }
        const std::uint32_t from = std::max(cursor, shooter.begin);
        const std::uint32_t to = std::min(shooter.end, limit);
        plan[groups++] = {shooter.attack, from < to ? att.alive.rank(to) - att.alive.rank(from) : 0,
                          sure};
    }

    Random draws = generator;  // a local copy, which no store through another object aliases
    AliveSet& alive = def.alive;
    UnitState* const cells = def.cells.data();
    CombatGroup* const targets = def.groups.data();
    const std::uint8_t* const wordGroup = def.wordGroup.data();
    const bool oneGroup = def.groups.size() == 1;

    // A shot still to come: the generator position of its target draw, the draw as the
    // forecast expects it, and the target candidate it gives.
    struct Coming {
        std::uint64_t at = 0;
        std::uint32_t k = 0;         // the target draw, with the foreseen kills done
        std::uint32_t slot = 0;      // a target candidate, close to the real target
        std::uint32_t rank = 0;      // living units before that slot when it was found
        std::uint32_t killMark = 0;  // units destroyed in this stretch by then
        bool sure = false;
    };
    std::array<Coming, kLookAhead> ring;
    std::uint32_t head = 0, tail = 0;
    std::array<std::uint32_t, kLookAhead> pending{};  // targets of the foreseen kills, in order
    std::uint32_t pendingHead = 0, pendingTail = 0;
    std::array<std::uint32_t, kKillLog> killLog{};  // slots destroyed, by kill count
    std::uint32_t kills = 0;
    std::uint32_t g = 0, left = groups > 0 ? plan[0].shots : 0;  // the real shots' group
    std::uint32_t fG = 0, fLeft = 0;                             // the forecast's
    std::uint64_t fAt = 0;
    std::array<Coming*, kLookAhead> waitingSearch{};
    std::array<std::uint32_t, kLookAhead> waitingKills{};  // foreseen kills pending then
    std::uint32_t searches = 0;

    // 2. A forecast one shot further; false when it cannot be made yet.
    auto forecast = [&](Coming& c) {
        while (fLeft == 0) {
            if (++fG >= groups)
                return false;
            fLeft = plan[fG].shots;
        }
        const std::uint32_t n = alive.size();
        const std::uint32_t waiting = pendingTail - pendingHead;
        if (waiting >= n)
            return false;
        std::uint64_t at = fAt;
        c.at = at;
        if (!draws.peekBelow(n - waiting, at, c.k))
            return false;
        // An explosion draw (a bound of 30 or 50) takes one word but for about one draw in 10^8.
        c.sure = plan[fG].sure;
        if (!c.sure)
            ++at;
        c.killMark = kills;
        fAt = at;
        --fLeft;
        waitingSearch[searches] = &c;
        waitingKills[searches++] = waiting;
        if (c.sure)
            pending[pendingTail++ % kLookAhead] = 0;  // its slot follows from the search
        return true;
    };
    // 3. The searches of a batch, four side by side; then each candidate steps past the
    //    foreseen kills before it, and its unit is fetched.
    auto search = [&] {
        for (std::uint32_t i = 0; i < searches; i += 4) {
            std::array<std::uint32_t, 4> k{};
            for (std::uint32_t j = 0; j < 4 && i + j < searches; ++j)
                k[j] = waitingSearch[i + j]->k;
            alive.selectMany(k);
            for (std::uint32_t j = 0; j < 4 && i + j < searches; ++j)
                waitingSearch[i + j]->slot = k[j];
        }
        std::uint32_t kill = pendingTail;
        for (std::uint32_t i = searches; i-- > 0;)
            kill -= waitingSearch[i]->sure ? 1u : 0u;
        for (std::uint32_t i = 0; i < searches; ++i) {
            Coming& c = *waitingSearch[i];
            c.rank = stepPastPending(alive, pending, pendingHead, waitingKills[i], c.k, c.slot);
            __builtin_prefetch(cells + c.slot, 1);
            if (c.sure)
                pending[kill++ % kLookAhead] = c.slot;
        }
        searches = 0;
    };

    // 4. The real shots.
    bool more = true;
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]] {
            more = false;
            break;
        }
        while (left == 0) {
            if (++g >= groups)
                break;
            left = plan[g].shots;
        }
        if (g >= groups)
            break;
        const std::uint32_t units = alive.size();
        if (units == 0) {
            more = false;  // the other side is gone: the round is over
            break;
        }
        std::uint32_t pos = 0;
        bool sure = false;
        if (head != tail && ring[head % kLookAhead].at == draws.position()) {
            topUp(ring, head, tail, forecast, search);
            const Coming& c = ring[head++ % kLookAhead];
            pos = locateFrom(alive, killLog, kills, draws.below(units), c.slot, c.rank, c.killMark);
            sure = c.sure;
        } else {
            // The forecast missed this shot, or none could be made: the shot searches directly,
            // and its unit is fetched before the forecasts of the shots after it are made, so
            // that the fetch overlaps them.
            head = tail = pendingHead = pendingTail = 0;
            pos = alive.select(draws.below(units));
            __builtin_prefetch(cells + pos, 1);
            sure = plan[g].sure;
            if (sure)
                pending[pendingTail++ % kLookAhead] = pos;
            fG = g;
            fLeft = left - 1;
            fAt = draws.position() + (sure ? 0 : 1);
            topUp(ring, head, tail, forecast, search);
        }
        // With a single target group its values need not wait for the target's slot.
        CombatGroup& tg = oneGroup ? targets[0] : targets[wordGroup[pos / 64]];
        ++m_shots;
        const auto explosionDraw = [&] { return draws.below(tg.explodeBound); };
        if (rules::strike<Real>(plan[g].attack, cells[pos], tg, explosionDraw)) {
            remove(def, f ^ 1, tg, pos);
            killLog[kills++ % kKillLog] = pos;
        }
        if (sure)
            ++pendingHead;
        --left;
    }
    generator = draws;
    return more ? 1 : 0;
}

template int Battle::fireLean<double>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                      Random&);
template int Battle::fireLean<Extended>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                        Random&);

}  // namespace tavrel
