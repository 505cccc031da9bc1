// The general look-ahead path: one side firing for the rest of a speed group, rapid fire and
// all, with any surprise from the dome rules left to the plain path.

#include <array>
#include <bit>

#include "engine/battle.h"
#include "engine/look_ahead.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

using namespace lookahead;

namespace {
template <class Entry, class Forecast, class Search>
[[gnu::always_inline]] inline void topUp(std::array<Entry, kLookAhead>& ring, std::uint32_t head,
                                         std::uint32_t& tail, Forecast forecast, Search search) {
    if (tail - head > kLookAhead / 2)
        return;
    while (tail - head < kLookAhead && forecast(ring[tail % kLookAhead]))
        ++tail;
    search();
}
}  // namespace

template <class Real>
bool Battle::fireAhead(std::size_t f, std::uint32_t cursor, std::uint32_t limit, std::size_t gi,
                       Random& generator) {
    // Only one side fires for the rest of the group, so the shooters are known, and the targets
    // follow from the generator's coming words alone until a target dies unforeseen. A
    // forecast runs a few shots ahead: it reads those words, finds each target and fetches its
    // unit into the cache while the earlier shots are fought. Every real shot still makes each
    // draw with its real bound at its real place and checks the forecast's target against the
    // real unit count, so no result depends on the forecast; a good one only spares the shot
    // the work.
    //
    // The generator is worked on as a local copy, which no store through another object can
    // alias (about 1 % fewer instructions); it goes back when the stretch ends.
    Random draws = generator;
    SideUnits& att = m_sides[f];
    SideUnits& def = m_sides[f ^ 1];
    AliveSet& alive = def.alive;
    UnitState* const cells = def.cells.data();
    CombatGroup* const targets = def.groups.data();
    const std::uint8_t* const wordGroup = def.wordGroup.data();
    const CombatGroup* const shooters = att.groups.data();
    std::array<Foreseen, kLookAhead> ring;
    std::uint32_t head = 0, tail = 0;
    std::array<std::uint32_t, kLookAhead> pending{};  // targets of the foreseen kills, in order
    std::uint32_t pendingHead = 0, pendingTail = 0;
    std::array<std::uint32_t, kKillLog> killLog{};  // slots destroyed, by kill count
    std::uint32_t kills = 0;
    // The forecast's position: the next shooter, its group and the generator's next word.
    std::uint32_t fCursor = 0;
    std::size_t fGroup = gi;
    std::uint32_t fGroupEnd = 0;  // end of fGroup's slots
    std::uint64_t fLater = 0;     // living shooters after fCursor in its 64-slot word
    const AliveSet& firing = att.alive;
    std::uint64_t fAt = 0;
    // Which target groups a shot of the forecast's current shooter group surely destroys.
    std::size_t maskGroup = att.groups.size();
    std::uint32_t killMask = 0;
    // When every target group that still has units reacts alike to this shooter group, the
    // forecast's draws do not wait for its target search, and several searches overlap.
    bool alike = false;
    bool alikeKills = false;
    std::uint32_t alikeBound = 0;
    std::int32_t alikeRapid = 0;

    // What a shot of a shooter group does to each target group.
    auto learnGroup = [&](std::size_t group) {
        const CombatGroup& shooter = shooters[group];
        maskGroup = group;
        killMask = 0;
        for (std::size_t t = 0; t < def.groups.size(); ++t) {
            const CombatGroup& tg = targets[t];
            const bool sure = rules::surelyDestroys(shooter.attack, tg);
            killMask |= sure ? 1u << t : 0u;
        }
        alike = true;
        bool first = true;
        for (std::size_t t = 0; t < def.groups.size(); ++t) {
            const CombatGroup& tg = targets[t];
            if (tg.alive == 0)
                continue;
            const bool sure = (killMask >> t) & 1;
            const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
            if (first) {
                alikeKills = sure;
                alikeBound = tg.explodeBound;
                alikeRapid = v;
                first = false;
            } else if (sure != alikeKills || tg.explodeBound != alikeBound || v != alikeRapid) {
                alike = false;
            }
        }
    };
    // The candidate past the foreseen kills, and its unit fetched.
    auto aim = [&](Foreseen& p, std::uint32_t waiting) {
        p.rank = stepPastPending(alive, pending, pendingHead, waiting, p.k, p.slot);
        __builtin_prefetch(cells + p.slot, 1);
    };
    // The searches the batch left for later, four side by side, then their candidates in order,
    // each after the foreseen kills before it.
    struct Deferred {
        Foreseen* p = nullptr;
        std::uint32_t waiting = 0;    // foreseen kills pending when it was made
        std::uint32_t pendingAt = 0;  // its entry among the pending kills, kNoTarget: none
    };
    std::array<Deferred, kLookAhead> deferred{};
    std::uint32_t deferredCount = 0;
    auto resolve = [&] {
        for (std::uint32_t i = 0; i < deferredCount; i += 4) {
            std::array<std::uint32_t, 4> k{};
            for (std::uint32_t j = 0; j < 4 && i + j < deferredCount; ++j)
                k[j] = deferred[i + j].p->k;
            alive.selectMany(k);
            for (std::uint32_t j = 0; j < 4 && i + j < deferredCount; ++j)
                deferred[i + j].p->slot = k[j];
        }
        for (std::uint32_t i = 0; i < deferredCount; ++i) {
            Foreseen& p = *deferred[i].p;
            aim(p, deferred[i].waiting);
            if (deferred[i].pendingAt != kNoTarget)
                pending[deferred[i].pendingAt % kLookAhead] = p.slot;
        }
        deferredCount = 0;
    };
    // 1. One shot further: its target, then the draws it is expected to make. False when the
    //    shot cannot be foreseen yet.
    auto forecast = [&](Foreseen& p) {
        // The living units once the foreseen kills have happened.
        const std::uint32_t n = alive.size();
        const std::uint32_t waiting = pendingTail - pendingHead;
        // The generator refuses a draw beyond its look-ahead, which ends the batch too.
        if (fCursor >= limit || waiting >= n)
            return false;
        if (maskGroup != fGroup)
            learnGroup(fGroup);
        const CombatGroup& shooter = shooters[fGroup];
        std::uint64_t at = fAt;
        p.at = at;
        p.units = n - waiting;
        if (!draws.peekBelow(p.units, at, p.k))
            return false;
        p.kWords = static_cast<std::uint32_t>(at - p.at);
        std::int32_t v = alikeRapid;
        p.sure = alikeKills;
        p.explodeBound = alikeBound;
        if (!alike) {
            resolve();
            p.slot = alive.select(p.k);
            aim(p, waiting);
            const std::size_t tgi = wordGroup[p.slot / 64];
            const CombatGroup& tg = targets[tgi];
            p.sure = (killMask >> tgi) & 1;
            p.explodeBound = tg.explodeBound;
            v = shooter.rapid[static_cast<std::size_t>(tg.type)];
        }
        // A unit not surely destroyed is assumed to survive with its hull above 0.
        p.rWords = 0;
        if (!p.sure) {
            const std::uint64_t from = at;
            if (!draws.peekBelow(p.explodeBound, at, p.r))
                return false;
            p.rWords = static_cast<std::uint32_t>(at - from);
        }
        p.rapidBound = static_cast<std::uint32_t>(v);
        p.rapidWords = 0;
        p.again = false;
        if (v >= 2) {
            const std::uint64_t from = at;
            if (!draws.peekBelow(p.rapidBound, at, p.rapid))
                return false;
            p.rapidWords = static_cast<std::uint32_t>(at - from);
            p.again = p.rapid + 1 < p.rapidBound;
        }
        p.shooter = fCursor;
        p.group = static_cast<std::uint32_t>(fGroup);
        p.killMark = kills;
        fAt = at;
        // When the draws do not depend on the target's group, its search waits for the rest of
        // the batch, so that the searches run side by side (resolve).
        if (alike)
            deferred[deferredCount++] = {&p, waiting, p.sure ? pendingTail : kNoTarget};
        if (p.sure)
            pending[pendingTail++ % kLookAhead] = p.slot;  // set by resolve when deferred
        if (!p.again) {
            // The next shooter, usually from the same word: no shooter dies in this stretch.
            if (fLater != 0) {
                fCursor = (fCursor & ~63u) + static_cast<std::uint32_t>(std::countr_zero(fLater));
            } else {
                fCursor = firing.nextAlive((fCursor | 63u) + 1, limit);
            }
            if (fCursor < limit) {
                fLater = firing.word(fCursor / 64) & ((~std::uint64_t{0} << (fCursor % 64)) << 1);
                if (fCursor >= fGroupEnd) {
                    while (shooters[fGroup].end <= fCursor)
                        ++fGroup;
                    fGroupEnd = shooters[fGroup].end;
                }
            }
        }
        return true;
    };
    auto locate = [&](std::uint32_t k, const Foreseen& e) {
        return locateFrom(alive, killLog, kills, k, e.slot, e.rank, e.killMark);
    };
    // A draw the forecast made at this very place with this bound is taken over.
    auto take = [&](std::uint32_t bound, std::uint64_t at, std::uint32_t foreseenBound,
                    std::uint32_t value, std::uint32_t words) {
        if (words != 0 && bound == foreseenBound && draws.position() == at) {
            draws.takePeeked(words);
            return value;
        }
        return draws.below(bound);
    };

    cursor = att.alive.nextAlive(cursor, limit);
    if (cursor >= limit)
        return true;
    while (shooters[gi].end <= cursor)
        ++gi;
    bool more = true;
    Foreseen none;
    for (;;) {
        if (m_shots >= m_nextCheck && checkpoint()) [[unlikely]] {
            more = false;
            break;
        }
        const std::uint32_t units = alive.size();
        if (units == 0) {
            more = false;  // the other side is gone: the round is over
            break;
        }
        // 2. A forecast made for other words or another shooter than the real shot's is lost;
        //    start again from here. Forecasts are made in batches, from half the ring to all of
        //    it: back to back, their searches do not wait for one another, where one per shot
        //    would each wait behind a whole shot.
        if (head == tail || ring[head % kLookAhead].at != draws.position() ||
            ring[head % kLookAhead].shooter != cursor) {
            head = tail = pendingHead = pendingTail = 0;
            fCursor = cursor;
            fGroup = gi;
            fGroupEnd = shooters[gi].end;
            fLater = firing.word(cursor / 64) & ((~std::uint64_t{0} << (cursor % 64)) << 1);
            fAt = draws.position();
        }
        topUp(ring, head, tail, forecast, resolve);
        // Without a forecast (the generator's look-ahead ran out in a long run of rejected
        // words) the search starts from the first slot, before which no unit lies.
        const Foreseen* next = &none;
        if (head != tail) {
            next = &ring[head++ % kLookAhead];
        } else {
            none.killMark = kills;
        }
        const Foreseen& e = *next;
        const CombatGroup& shooter = shooters[gi];
        // 3. The real shot: its own draws, its exact target, the hit.
        const std::uint64_t at = draws.position();
        const std::uint32_t pos = locate(take(units, at, e.units, e.k, e.kWords), e);
        CombatGroup& tg = targets[wordGroup[pos / 64]];
        ++m_shots;
        const auto explosionDraw = [&] {
            return take(tg.explodeBound, at + e.kWords, e.explodeBound, e.r, e.rWords);
        };
        if (rules::strike<Real>(shooter.attack, cells[pos], tg, explosionDraw)) {
            remove(def, f ^ 1, tg, pos);
            killLog[kills++ % kKillLog] = pos;
        }
        if (e.sure)
            ++pendingHead;
        // 4. Rapid fire on the type hit; the next shooter is the forecast's when the forecast
        //    expected the same.
        const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
        const bool again = v >= 2 && take(static_cast<std::uint32_t>(v), at + e.kWords + e.rWords,
                                          e.rapidBound, e.rapid, e.rapidWords) +
                                             1 <
                                         static_cast<std::uint32_t>(v);
        if (again)
            continue;
        if (again == e.again && head != tail) {
            cursor = ring[head % kLookAhead].shooter;
            gi = ring[head % kLookAhead].group;
            continue;
        }
        cursor = att.alive.nextAlive(cursor + 1, limit);
        if (cursor >= limit)
            break;
        while (shooters[gi].end <= cursor)
            ++gi;
    }
    generator = draws;
    return more;
}

template bool Battle::fireAhead<double>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                        Random&);
template bool Battle::fireAhead<Extended>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                          Random&);

}  // namespace tavrel
