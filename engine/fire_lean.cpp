// The lean path: a stretch without rapid fire, one side firing, whose target groups react alike
// to each shooter group.
//
// Then a shot draws its target, and its explosion test when the hull is left above 0, and
// nothing else; which unit fires matters only through its group's attack, and the shots of each
// group are counted in advance. Every real draw is still made as the plain path makes it.
//
// On a side small enough for the caches each shot finds the next one's target while it fires,
// for either of its outcomes (fightDirect). On a larger side a forecast of the coming targets,
// read from the generator's next words, gives each search a candidate close to the answer and
// fetches the unit early.

#include <algorithm>
#include <array>

#include "engine/battle.h"
#include "engine/look_ahead.h"
#include "engine/round_shared.h"
#include "engine/rules.h"

namespace tavrel {

using namespace lookahead;

// One lean stretch: its plan, then its shots.
template <class Real>
class LeanStretch {
  public:
    // draws: the battle's generator, as a local copy of the caller's that no store through
    // another object can alias.
    LeanStretch(Battle& battle, std::size_t firing, Random& draws)
        : m_battle(battle),
          m_att(battle.m_sides[firing]),
          m_def(battle.m_sides[firing ^ 1]),
          m_defIndex(firing ^ 1),
          m_draws(draws),
          m_alive(m_def.alive),
          m_cells(m_def.cells.template data<Real>()),
          m_targets(m_def.groups.data()),
          m_wordGroup(m_def.wordGroup.data()),
          m_oneGroup(m_def.groups.size() == 1),
          m_direct(m_alive.slotCount() < battle.m_lookAheadFrom) {}

    // The shots of each shooter group from `cursor` to `limit` and what they do; false when
    // this is not a lean stretch.
    bool plan(std::uint32_t cursor, std::uint32_t limit, std::size_t group);
    // Fires the planned shots; false when the other side is gone or the battle is stopped.
    bool fight();

  private:
    // One shooter group's shots.
    struct Shooters {
        double attack = 0;
        std::uint32_t shots = 0;
        bool sure = false;  // every hit destroys its target without an explosion draw
    };
    // fight() with forecasts.
    bool fightAhead();
    // fight() without forecasts, on a walker over the targets' living set (Tree), a local of
    // its own so that its fields stay in registers.
    template <class Tree>
    bool fightDirect();
    // Up to `run` shots of one shooter group, without a look at the control; the number fired,
    // fewer when the other side is gone.
    template <class Tree>
    [[gnu::always_inline]] inline std::uint32_t fireRun(Tree& tree, Random::Cursor& draws,
                                                        const Shooters& shooters,
                                                        std::uint32_t run);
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

    [[gnu::always_inline]] inline bool forecast(Coming& c);
    [[gnu::always_inline]] inline void search();
    // The real shot's target, with or without a forecast; sure as its shooters' plan says.
    [[gnu::always_inline]] inline std::uint32_t aim(std::uint32_t units, bool& sure);

    Battle& m_battle;
    SideUnits& m_att;
    SideUnits& m_def;
    std::size_t m_defIndex = 0;
    Random& m_draws;
    AliveSet& m_alive;
    UnitOf<Real>* const m_cells;
    CombatGroup* const m_targets;
    const std::uint8_t* const m_wordGroup;
    const bool m_oneGroup;
    // Targets few enough to stay in the caches: no forecasts, whose bookkeeping then costs more
    // than the fetches it hides.
    const bool m_direct;

    std::array<Shooters, kTypeCount> m_plan{};
    std::uint32_t m_groups = 0;
    LookAhead<Coming> m_ahead;
    std::uint32_t m_group = 0, m_left = 0;    // the real shots' group and its shots left
    std::uint32_t m_fGroup = 0, m_fLeft = 0;  // the forecast's
    std::uint64_t m_fAt = 0;                  // the forecast's next generator word
    std::array<Coming*, kLookAhead> m_waitingSearch{};
    std::array<std::uint32_t, kLookAhead> m_waitingKills{};  // foreseen kills pending then
    std::uint32_t m_searches = 0;
};

template <class Real>
bool LeanStretch<Real>::plan(std::uint32_t cursor, std::uint32_t limit, std::size_t group) {
    for (std::size_t g = group; g < m_att.groups.size() && m_att.groups[g].begin < limit; ++g) {
        const CombatGroup& shooter = m_att.groups[g];
        bool first = true, sure = false;
        std::uint32_t bound = 0;
        for (const CombatGroup& tg : m_def.groups) {
            if (tg.alive == 0)
                continue;
            const bool kills = rules::surelyDestroys(shooter.attack, tg);
            if (shooter.rapid[static_cast<std::size_t>(tg.type)] >= 2)
                return false;
            if (first) {
                sure = kills;
                bound = tg.explodeBound;
                first = false;
            } else if (kills != sure || (!sure && tg.explodeBound != bound)) {
                return false;
            }
        }
        const std::uint32_t from = std::max(cursor, shooter.begin);
        const std::uint32_t to = std::min(shooter.end, limit);
        const std::uint32_t shots = from < to ? m_att.alive.rank(to) - m_att.alive.rank(from) : 0;
        m_plan[m_groups++] = {shooter.attack, shots, sure};
    }
    m_left = m_groups > 0 ? m_plan[0].shots : 0;
    return true;
}

// A forecast one shot further; false when it cannot be made yet.
template <class Real>
bool LeanStretch<Real>::forecast(Coming& c) {
    while (m_fLeft == 0) {
        if (++m_fGroup >= m_groups)
            return false;
        m_fLeft = m_plan[m_fGroup].shots;
    }
    const std::uint32_t n = m_alive.size();
    const std::uint32_t waiting = m_ahead.waiting();
    if (waiting >= n)
        return false;
    std::uint64_t at = m_fAt;
    c.at = at;
    if (!m_draws.peekBelow(n - waiting, at, c.k))
        return false;
    // An explosion draw (a bound of 30 or 50) takes one word but for about one draw in 10^8.
    c.sure = m_plan[m_fGroup].sure;
    if (!c.sure)
        ++at;
    c.killMark = m_ahead.kills;
    m_fAt = at;
    --m_fLeft;
    m_waitingSearch[m_searches] = &c;
    m_waitingKills[m_searches++] = waiting;
    if (c.sure)
        m_ahead.foreseeKill(0);  // its slot follows from the search
    return true;
}

// The searches of a batch side by side; then each candidate steps past the foreseen kills
// before it, and its unit is fetched.
template <class Real>
void LeanStretch<Real>::search() {
    searchSideBySide(m_alive, m_searches,
                     [this](std::uint32_t i) -> Coming& { return *m_waitingSearch[i]; });
    std::uint32_t kill = m_ahead.pendingTail;
    for (std::uint32_t i = m_searches; i-- > 0;)
        kill -= m_waitingSearch[i]->sure ? 1u : 0u;
    for (std::uint32_t i = 0; i < m_searches; ++i) {
        Coming& c = *m_waitingSearch[i];
        c.rank = m_ahead.stepPast(m_alive, m_waitingKills[i], c.k, c.slot);
        __builtin_prefetch(m_cells + c.slot, 1);
        if (c.sure)
            m_ahead.pending[kill++ % kLookAhead] = c.slot;
    }
    m_searches = 0;
}

template <class Real>
std::uint32_t LeanStretch<Real>::aim(std::uint32_t units, bool& sure) {
    const auto forecast = [this](Coming& c) { return this->forecast(c); };
    const auto search = [this] { this->search(); };
    if (!m_ahead.empty() && m_ahead.front().at == m_draws.position()) {
        m_ahead.topUp(forecast, search);
        const Coming& c = m_ahead.pop();
        sure = c.sure;
        return m_ahead.locate(m_alive, m_draws.below(units), c);
    }
    // The forecast missed this shot, or none could be made: the shot searches directly, and its
    // unit is fetched before the forecasts of the shots after it are made, so that the fetch
    // overlaps them.
    m_ahead.restart();
    const std::uint32_t pos = m_alive.select(m_draws.below(units));
    __builtin_prefetch(m_cells + pos, 1);
    sure = m_plan[m_group].sure;
    if (sure)
        m_ahead.foreseeKill(pos);
    m_fGroup = m_group;
    m_fLeft = m_left - 1;
    m_fAt = m_draws.position() + (sure ? 0 : 1);
    m_ahead.topUp(forecast, search);
    return pos;
}

template <class Real>
template <class Tree>
bool LeanStretch<Real>::fightDirect() {
    Battle& b = m_battle;
    Tree tree(m_alive);
    Random::Cursor draws(m_draws);
    std::uint32_t group = m_group, left = m_left;
    for (;;) {
        if (b.m_shots >= b.m_nextCheck) [[unlikely]] {
            draws.sync();
            if (b.checkpoint())
                return false;
        }
        while (left == 0) {
            if (++group >= m_groups)
                return true;
            left = m_plan[group].shots;
        }
        if (tree.size() == 0)
            return false;  // the other side is gone: the round is over
        // The group's shots up to the next look at the control, in one run.
        const auto run =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(left, b.m_nextCheck - b.m_shots));
        const std::uint32_t fired = fireRun(tree, draws, m_plan[group], run);
        b.m_shots += fired;
        left -= fired;
    }
}

template <class Real>
template <class Tree>
std::uint32_t LeanStretch<Real>::fireRun(Tree& tree, Random::Cursor& draws,
                                         const Shooters& shooters, std::uint32_t run) {
    UnitOf<Real>* const cells = m_cells;
    const double attack = shooters.attack;
    // Words between a shot's target draw and the next shot's: its explosion draw, if any.
    const std::uint32_t between = shooters.sure ? 0 : 1;
    // The generator position at which the next shot's draw must start for the guess below to
    // hold: never, when no guess was made.
    constexpr std::uint64_t kNoGuess = ~std::uint64_t{0};
    std::uint32_t pos = tree.select(draws.below(tree.size()));
    for (std::uint32_t shot = 1;; ++shot) {
        const std::uint32_t units = tree.size();
        // The next shot's target draw, read now from the word after this shot's explosion
        // draw, gives its target on the tree as it stands before this shot: `low` when this
        // shot destroys a unit before it, `high` when it destroys none. Neither waits for this
        // shot's outcome, so a wrong guess at that outcome costs only the choice between them.
        std::uint32_t low = 0, high = 0;
        bool sameRank = false;
        std::uint64_t guessAt = kNoGuess;
        if (shot < run && units >= 2) {
            const std::uint32_t w = draws.peek(between);
            const std::uint64_t mAll = static_cast<std::uint64_t>(w) * units;
            const std::uint64_t mLess = mAll - w;
            const auto k = static_cast<std::uint32_t>(mLess >> 32);
            sameRank = k == static_cast<std::uint32_t>(mAll >> 32);
            tree.selectPair(k, low, high);
            __builtin_prefetch(cells + low, 1);
            // A word that either bound might reject is left to the plain draw (and a few more).
            if (std::min(static_cast<std::uint32_t>(mAll), static_cast<std::uint32_t>(mLess)) >=
                units)
                guessAt = draws.position() + between;
        }
        CombatGroup& tg = m_oneGroup ? m_targets[0] : m_targets[m_wordGroup[pos / 64]];
        const auto explosionDraw = [&] { return draws.below(tg.explodeBound); };
        const bool destroyed = rules::strike<Real>(attack, cells[pos], tg, explosionDraw);
        if (destroyed) {
            tree.erase(pos);
            m_battle.countLoss(m_defIndex, tg);
            if (tree.size() == 0)
                return shot;
        }
        if (shot == run)
            return run;
        if (draws.position() == guessAt) {
            // With a loss the target is the low one when it lies before the loss, else the high
            // one; without a loss, the low one when both counts give the same rank. Selects, not
            // branches: which one it is, is a coin toss.
            pos = destroyed ? (low < pos ? low : high) : (sameRank ? low : high);
            draws.takePeeked();
        } else {
            pos = tree.select(draws.below(tree.size()));
        }
    }
}

template <class Real>
bool LeanStretch<Real>::fight() {
    if (m_direct) {
        // The tree's shape chooses the walker; deeper trees than these read it at run time.
        const bool few = m_alive.fewAtRoot();
        switch (m_alive.depth()) {
            case 0:
                return fightDirect<AliveSet::Walker<0, false>>();
            case 1:
                return few ? fightDirect<AliveSet::Walker<1, true>>()
                           : fightDirect<AliveSet::Walker<1, false>>();
            case 2:
                return few ? fightDirect<AliveSet::Walker<2, true>>()
                           : fightDirect<AliveSet::Walker<2, false>>();
            default:
                return fightDirect<AliveSet::Walker<AliveSet::kAnyDepth, false>>();
        }
    }
    return fightAhead();
}

template <class Real>
bool LeanStretch<Real>::fightAhead() {
    Battle& b = m_battle;
    for (;;) {
        if (b.m_shots >= b.m_nextCheck && b.checkpoint()) [[unlikely]]
            return false;
        while (m_left == 0) {
            if (++m_group >= m_groups)
                return true;
            m_left = m_plan[m_group].shots;
        }
        const std::uint32_t units = m_alive.size();
        if (units == 0)
            return false;  // the other side is gone: the round is over
        bool sure = false;
        const std::uint32_t pos = aim(units, sure);
        // With a single target group its values need not wait for the target's slot.
        CombatGroup& tg = m_oneGroup ? m_targets[0] : m_targets[m_wordGroup[pos / 64]];
        ++b.m_shots;
        const auto explosionDraw = [&] { return m_draws.below(tg.explodeBound); };
        if (rules::strike<Real>(m_plan[m_group].attack, m_cells[pos], tg, explosionDraw)) {
            b.remove(m_def, m_defIndex, tg, pos);
            m_ahead.logKill(pos);
        }
        if (sure)
            ++m_ahead.pendingHead;
        --m_left;
    }
}

template <class Real>
int Battle::fireLean(std::size_t firing, std::uint32_t cursor, std::uint32_t limit,
                     std::size_t groupIndex, Random& generator) {
    Random draws = generator;
    LeanStretch<Real> stretch(*this, firing, draws);
    if (!stretch.plan(cursor, limit, groupIndex))
        return -1;
    m_sides[firing ^ 1].changed = true;  // shots that leave the units as they were are rare here
    const bool more = stretch.fight();
    generator = draws;
    return more ? 1 : 0;
}

template int Battle::fireLean<double>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                      Random&);
template int Battle::fireLean<Extended>(std::size_t, std::uint32_t, std::uint32_t, std::size_t,
                                        Random&);

}  // namespace tavrel
