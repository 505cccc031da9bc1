// The general look-ahead path: one side firing for the rest of a speed group, rapid fire and
// all, with any surprise from the dome rules left to the plain path.
//
// Only one side fires, so the shooters are known, and the targets follow from the generator's
// coming words alone until a target dies unforeseen. A forecast runs a few shots ahead: it reads
// those words, finds each target and fetches its unit into the cache while the earlier shots
// are fought. Every real shot still makes each draw with its real bound at its real place and
// checks the forecast's target against the real unit count, so no result depends on the
// forecast; a good one only spares the shot the work.

#include <array>
#include <bit>

#include "engine/battle.h"
#include "engine/look_ahead.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

using namespace lookahead;

// One stretch of the general path.
template <class Real>
class AheadStretch {
  public:
    // draws: the battle's generator, as a local copy of the caller's that no store through
    // another object can alias (about 1 % fewer instructions).
    AheadStretch(Battle& battle, std::size_t firing, std::uint32_t limit, Random& draws)
        : m_battle(battle),
          m_att(battle.m_sides[firing]),
          m_def(battle.m_sides[firing ^ 1]),
          m_defIndex(firing ^ 1),
          m_limit(limit),
          m_draws(draws),
          m_alive(m_def.alive),
          m_cells(m_def.cells.template data<Real>()),
          m_targets(m_def.groups.data()),
          m_wordGroup(m_def.wordGroup.data()),
          m_shooters(m_att.groups.data()),
          m_maskGroup(m_att.groups.size()) {}

    // The shots of the living shooters from `cursor` on, `groupIndex` their group at or before
    // the cursor's; false when the other side is gone or the battle is stopped.
    bool fight(std::uint32_t cursor, std::size_t groupIndex);

  private:
    // A search the batch left for later, to run side by side with the others (resolve).
    struct Deferred {
        Foreseen* p = nullptr;
        std::uint32_t waiting = 0;    // foreseen kills pending when it was made
        std::uint32_t pendingAt = 0;  // its entry among the pending kills, kNoTarget: none
    };

    [[gnu::always_inline]] inline void learnGroup(std::size_t group);
    [[gnu::always_inline]] inline void aimPast(Foreseen& p, std::uint32_t waiting);
    [[gnu::always_inline]] inline void resolve();
    [[gnu::always_inline]] inline bool forecast(Foreseen& p);
    [[gnu::always_inline]] inline bool forecastDraws(Foreseen& p, std::uint64_t& at,
                                                     std::int32_t rapid);
    [[gnu::always_inline]] inline void nextForecastShooter();
    [[gnu::always_inline]] inline void restartForecasts(std::uint32_t cursor, std::size_t group);
    [[gnu::always_inline]] inline std::uint32_t take(std::uint32_t bound, std::uint64_t at,
                                                     std::uint32_t foreseenBound,
                                                     std::uint32_t value, std::uint32_t words);

    Battle& m_battle;
    SideUnits& m_att;
    SideUnits& m_def;
    std::size_t m_defIndex = 0;
    std::uint32_t m_limit = 0;
    Random& m_draws;
    AliveSet& m_alive;
    UnitOf<Real>* const m_cells;
    CombatGroup* const m_targets;
    const std::uint8_t* const m_wordGroup;
    const CombatGroup* const m_shooters;

    LookAhead<Foreseen> m_ahead;
    std::array<Deferred, kLookAhead> m_deferred{};
    std::uint32_t m_deferredCount = 0;
    // The forecast's position: the next shooter, its group and the generator's next word.
    std::uint32_t m_fCursor = 0;
    std::size_t m_fGroup = 0;
    std::uint32_t m_fGroupEnd = 0;  // end of m_fGroup's slots
    std::uint64_t m_fLater = 0;     // living shooters after m_fCursor in its 64-slot word
    std::uint64_t m_fAt = 0;
    // Which target groups a shot of the forecast's current shooter group surely destroys.
    std::size_t m_maskGroup = 0;
    std::uint32_t m_killMask = 0;
    // When every target group that still has units reacts alike to this shooter group, the
    // forecast's draws do not wait for its target search, and several searches overlap.
    bool m_alike = false;
    bool m_alikeKills = false;
    std::uint32_t m_alikeBound = 0;
    std::int32_t m_alikeRapid = 0;
};

// What a shot of a shooter group does to each target group.
template <class Real>
void AheadStretch<Real>::learnGroup(std::size_t group) {
    const CombatGroup& shooter = m_shooters[group];
    const std::size_t targets = m_def.groups.size();
    m_maskGroup = group;
    m_killMask = 0;
    for (std::size_t t = 0; t < targets; ++t)
        m_killMask |= rules::surelyDestroys(shooter.attack, m_targets[t]) ? 1u << t : 0u;
    m_alike = true;
    bool first = true;
    for (std::size_t t = 0; t < targets; ++t) {
        const CombatGroup& tg = m_targets[t];
        if (tg.alive == 0)
            continue;
        const bool sure = (m_killMask >> t) & 1;
        const std::int32_t v = shooter.rapid[static_cast<std::size_t>(tg.type)];
        if (first) {
            m_alikeKills = sure;
            m_alikeBound = tg.explodeBound;
            m_alikeRapid = v;
            first = false;
        } else if (sure != m_alikeKills || tg.explodeBound != m_alikeBound || v != m_alikeRapid) {
            m_alike = false;
        }
    }
}

// The candidate past the foreseen kills, and its unit fetched.
template <class Real>
void AheadStretch<Real>::aimPast(Foreseen& p, std::uint32_t waiting) {
    p.rank = m_ahead.stepPast(m_alive, waiting, p.k, p.slot);
    __builtin_prefetch(m_cells + p.slot, 1);
}

// The deferred searches side by side, then their candidates in order, each after the foreseen
// kills before it.
template <class Real>
void AheadStretch<Real>::resolve() {
    searchSideBySide(m_alive, m_deferredCount,
                     [this](std::uint32_t i) -> Foreseen& { return *m_deferred[i].p; });
    for (std::uint32_t i = 0; i < m_deferredCount; ++i) {
        Foreseen& p = *m_deferred[i].p;
        aimPast(p, m_deferred[i].waiting);
        if (m_deferred[i].pendingAt != kNoTarget)
            m_ahead.pending[m_deferred[i].pendingAt % kLookAhead] = p.slot;
    }
    m_deferredCount = 0;
}

// One shot further: its target, then the draws it is expected to make. False when the shot
// cannot be foreseen yet.
template <class Real>
bool AheadStretch<Real>::forecast(Foreseen& p) {
    // The living units once the foreseen kills have happened.
    const std::uint32_t n = m_alive.size();
    const std::uint32_t waiting = m_ahead.waiting();
    // The generator refuses a draw beyond its look-ahead, which ends the batch too.
    if (m_fCursor >= m_limit || waiting >= n)
        return false;
    if (m_maskGroup != m_fGroup)
        learnGroup(m_fGroup);
    std::uint64_t at = m_fAt;
    p.at = at;
    p.units = n - waiting;
    if (!m_draws.peekBelow(p.units, at, p.k))
        return false;
    p.kWords = static_cast<std::uint32_t>(at - p.at);
    std::int32_t rapid = m_alikeRapid;
    p.sure = m_alikeKills;
    p.explodeBound = m_alikeBound;
    if (!m_alike) {
        resolve();
        p.slot = m_alive.select(p.k);
        aimPast(p, waiting);
        const std::size_t tgi = m_wordGroup[p.slot / 64];
        const CombatGroup& tg = m_targets[tgi];
        p.sure = (m_killMask >> tgi) & 1;
        p.explodeBound = tg.explodeBound;
        rapid = m_shooters[m_fGroup].rapid[static_cast<std::size_t>(tg.type)];
    }
    if (!forecastDraws(p, at, rapid))
        return false;
    p.shooter = m_fCursor;
    p.group = static_cast<std::uint32_t>(m_fGroup);
    p.killMark = m_ahead.kills;
    m_fAt = at;
    // When the draws do not depend on the target's group, its search waits for the rest of the
    // batch, so that the searches run side by side (resolve).
    if (m_alike)
        m_deferred[m_deferredCount++] = {&p, waiting, p.sure ? m_ahead.pendingTail : kNoTarget};
    if (p.sure)
        m_ahead.foreseeKill(p.slot);  // set by resolve when deferred
    if (!p.again)
        nextForecastShooter();
    return true;
}

// The explosion and rapid-fire draws a foreseen shot is expected to make after its target draw.
// A unit not surely destroyed is assumed to survive with its hull above 0.
template <class Real>
bool AheadStretch<Real>::forecastDraws(Foreseen& p, std::uint64_t& at, std::int32_t rapid) {
    p.rWords = 0;
    if (!p.sure) {
        const std::uint64_t from = at;
        if (!m_draws.peekBelow(p.explodeBound, at, p.r))
            return false;
        p.rWords = static_cast<std::uint32_t>(at - from);
    }
    p.rapidBound = static_cast<std::uint32_t>(rapid);
    p.rapidWords = 0;
    p.again = false;
    if (rapid >= 2) {
        const std::uint64_t from = at;
        if (!m_draws.peekBelow(p.rapidBound, at, p.rapid))
            return false;
        p.rapidWords = static_cast<std::uint32_t>(at - from);
        p.again = p.rapid + 1 < p.rapidBound;
    }
    return true;
}

// The next shooter, usually from the same word: no shooter dies in this stretch.
template <class Real>
void AheadStretch<Real>::nextForecastShooter() {
    const AliveSet& firing = m_att.alive;
    if (m_fLater != 0) {
        m_fCursor = (m_fCursor & ~63u) + static_cast<std::uint32_t>(std::countr_zero(m_fLater));
    } else {
        m_fCursor = firing.nextAlive((m_fCursor | 63u) + 1, m_limit);
    }
    if (m_fCursor >= m_limit)
        return;
    m_fLater = firing.word(m_fCursor / 64) & ((~std::uint64_t{0} << (m_fCursor % 64)) << 1);
    if (m_fCursor >= m_fGroupEnd) {
        while (m_shooters[m_fGroup].end <= m_fCursor)
            ++m_fGroup;
        m_fGroupEnd = m_shooters[m_fGroup].end;
    }
}

// Every forecast dropped; the next are made from this shooter and the generator's position.
template <class Real>
void AheadStretch<Real>::restartForecasts(std::uint32_t cursor, std::size_t group) {
    m_ahead.restart();
    m_fCursor = cursor;
    m_fGroup = group;
    m_fGroupEnd = m_shooters[group].end;
    m_fLater = m_att.alive.word(cursor / 64) & ((~std::uint64_t{0} << (cursor % 64)) << 1);
    m_fAt = m_draws.position();
}

// A draw the forecast made at this very place with this bound is taken over.
template <class Real>
std::uint32_t AheadStretch<Real>::take(std::uint32_t bound, std::uint64_t at,
                                       std::uint32_t foreseenBound, std::uint32_t value,
                                       std::uint32_t words) {
    if (words != 0 && bound == foreseenBound && m_draws.position() == at) {
        m_draws.takePeeked(words);
        return value;
    }
    return m_draws.below(bound);
}

template <class Real>
bool AheadStretch<Real>::fight(std::uint32_t cursor, std::size_t groupIndex) {
    Battle& b = m_battle;
    const auto forecast = [this](Foreseen& p) { return this->forecast(p); };
    const auto resolve = [this] { this->resolve(); };
    Foreseen none;
    for (;;) {
        if (b.m_shots >= b.m_nextCheck && b.checkpoint()) [[unlikely]]
            return false;
        const std::uint32_t units = m_alive.size();
        if (units == 0)
            return false;  // the other side is gone: the round is over
        // A forecast made for other words or another shooter than the real shot's is lost.
        if (m_ahead.empty() || m_ahead.front().at != m_draws.position() ||
            m_ahead.front().shooter != cursor)
            restartForecasts(cursor, groupIndex);
        m_ahead.topUp(forecast, resolve);
        // Without a forecast (the generator's look-ahead ran out in a long run of rejected
        // words) the search starts from the first slot, before which no unit lies.
        none.killMark = m_ahead.kills;
        const Foreseen& e = m_ahead.empty() ? none : m_ahead.pop();
        const CombatGroup& shooter = m_shooters[groupIndex];
        // The real shot: its own draws, its exact target, the hit.
        const std::uint64_t at = m_draws.position();
        const std::uint32_t pos =
            m_ahead.locate(m_alive, take(units, at, e.units, e.k, e.kWords), e);
        CombatGroup& tg = m_targets[m_wordGroup[pos / 64]];
        ++b.m_shots;
        const auto explosionDraw = [&] {
            return take(tg.explodeBound, at + e.kWords, e.explodeBound, e.r, e.rWords);
        };
        if (rules::strike<Real>(shooter.attack, m_cells[pos], tg, explosionDraw)) {
            b.remove(m_def, m_defIndex, tg, pos);
            m_ahead.logKill(pos);
        }
        if (e.sure)
            ++m_ahead.pendingHead;
        // Rapid fire on the type hit; the next shooter is the forecast's when the forecast
        // expected the same.
        const auto v = static_cast<std::uint32_t>(shooter.rapid[static_cast<std::size_t>(tg.type)]);
        const std::uint64_t rapidAt = at + e.kWords + e.rWords;
        const bool again = v >= 2 && take(v, rapidAt, e.rapidBound, e.rapid, e.rapidWords) + 1 < v;
        if (again)
            continue;
        if (again == e.again && !m_ahead.empty()) {
            cursor = m_ahead.front().shooter;
            groupIndex = m_ahead.front().group;
            continue;
        }
        cursor = m_att.alive.nextAlive(cursor + 1, m_limit);
        if (cursor >= m_limit)
            return true;
        while (m_shooters[groupIndex].end <= cursor)
            ++groupIndex;
    }
}

template <class Real>
bool Battle::fireAhead(std::size_t firing, std::uint32_t cursor, std::uint32_t limit,
                       std::size_t groupIndex, Random& generator) {
    cursor = m_sides[firing].alive.nextAlive(cursor, limit);
    if (cursor >= limit)
        return true;
    while (m_sides[firing].groups[groupIndex].end <= cursor)
        ++groupIndex;
    Random draws = generator;
    AheadStretch<Real> stretch(*this, firing, limit, draws);
    m_sides[firing ^ 1].changed = true;  // shots that leave the units as they were are rare here
    const bool more = stretch.fight(cursor, groupIndex);
    generator = draws;
    return more;
}

template bool Battle::fireAhead<double>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                        Random&);
template bool Battle::fireAhead<Extended>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                          Random&);

}  // namespace tavrel
