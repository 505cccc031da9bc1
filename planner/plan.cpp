#include "planner/plan.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <map>
#include <stdexcept>

#include "simbridge/page_query.h"

namespace tavrel {

namespace {

// The search for one chance: a coarse search along the scale of a few starting mixes, then
// whole-number adjustments one type at a time, then a look at the neighbours of the result.
class Search {
  public:
    Search(const PlanQuestion& question, TrialBook& book) : m_question(question), m_book(book) {
        for (const PlanUnit& unit : question.units) {
            m_least[unit.type] = unit.least;
            m_most[unit.type] = unit.most;
            if (unit.most > unit.least)
                m_free.push_back(unit.type);
        }
        std::sort(m_free.begin(), m_free.end());
        // The units there are of every set of the types that may change, where there are
        // few types; of each type alone, each pair and all together where there are more.
        const std::size_t sets = std::size_t{1} << std::min<std::size_t>(m_free.size(), 16);
        for (std::size_t set = 1; set < sets; ++set) {
            const int size = std::popcount(set);
            if (m_free.size() > kEverySetTypes && size > 2 && set != sets - 1)
                continue;
            ShipCounts mix{};
            for (std::size_t i = 0; i < m_free.size(); ++i)
                if (set & (std::size_t{1} << i))
                    mix[m_free[i]] = m_most[m_free[i]] - m_least[m_free[i]];
            m_mixes.push_back(mix);
        }
    }

    // The best fleet found whose chance holds at winPercent; null when none's does.
    const Trial* run(double winPercent) {
        const Trial* best = coarse(winPercent, m_mixes);
        for (int pass = 0; best && pass < kMostPasses; ++pass) {
            best = adjust(winPercent, best);
            if (objective() == PlanObjective::Cost) {
                const Trial* swapped = swap(winPercent, best);
                if (swapped != best) {
                    best = swapped;
                    continue;
                }
            }
            const Trial* around = neighbours(winPercent, best);
            if (around == best)
                break;
            best = around;
        }
        return best;
    }

    // A lighter search for another chance, along the mix of fleet alone: the coarse search and
    // the adjustments.
    const Trial* runAlong(double winPercent, const ShipCounts& fleet) {
        const ShipCounts mix = mixOf(fleet);
        const bool none =
            std::all_of(mix.begin(), mix.end(), [](std::int32_t n) { return n == 0; });
        const Trial* best = coarse(winPercent, none ? m_mixes : std::vector{mix});
        best = best ? adjust(winPercent, best) : nullptr;
        return best;
    }

  private:
    static constexpr int kMostPasses = 16;
    // Up to this many types, the coarse search starts from every set of them.
    static constexpr std::size_t kEverySetTypes = 4;
    // Trades of all of a type's units down to an eighth of them (levels 0 to 3), then of one.
    static constexpr int kSwapLevels = 4;

    PlanObjective objective() const { return m_question.objective; }

    // Whether the chance holds, its loss known or not.
    static bool chanceHolds(const Trial& trial, double winPercent) {
        return judge(trial, winPercent, PlanObjective::Cost) == Verdict::Holds;
    }

    bool holds(const Trial& trial, double winPercent) const {
        return judge(trial, winPercent, objective()) == Verdict::Holds;
    }

    // The better of two trials whose chance holds at winPercent, either of which may be null or
    // fall short.
    const Trial* pick(const Trial* a, const Trial* b, double winPercent) const {
        const bool aHolds = a && holds(*a, winPercent);
        const bool bHolds = b && holds(*b, winPercent);
        if (!aHolds)
            return bHolds ? b : nullptr;
        if (!bHolds)
            return a;
        return better(*b, *a, objective()) ? b : a;
    }

    // Whether a fleet may be better than best without fighting it: a dearer one never is where
    // the cost is what counts.
    bool worthTrying(const ShipCounts& fleet, const Trial& best) const {
        return objective() != PlanObjective::Cost || fleetCost(fleet).total() <= best.cost.total();
    }

    // The fleet at step m of D along a mix.
    ShipCounts along(const ShipCounts& mix, std::int64_t m, std::int64_t steps) const {
        ShipCounts fleet = m_least;
        for (const int t : m_free)
            fleet[t] += static_cast<std::int32_t>((std::int64_t{mix[t]} * m + steps / 2) / steps);
        return fleet;
    }

    // Along each mix, the smallest scale whose chance holds (doubling, then halving the gap),
    // all mixes at once; for the least loss, then the best scale above it along the best mix.
    const Trial* coarse(double winPercent, const std::vector<ShipCounts>& mixes) {
        // The scales are found by the chance alone; where the loss counts, the fleets to
        // compare are fought for it afterwards.
        const Trial& least = m_book.judgeOne(m_least, winPercent, true);
        if (m_free.empty() ||
            (chanceHolds(least, winPercent) && objective() == PlanObjective::Cost)) {
            if (objective() == PlanObjective::Loss)
                m_book.judgeOne(m_least, winPercent);
            return pick(&least, nullptr, winPercent);
        }

        struct Scale {
            ShipCounts mix;
            std::int64_t steps =
                0;  // the mix's largest count: the fleet at step m has m / steps of it
            std::int64_t top = 0;     // the last step within the maxima
            std::int64_t below = 0;   // the largest step known to fall short
            std::int64_t above = -1;  // the smallest step known to hold; -1: none yet
            std::int64_t probe = 0;
        };
        std::vector<Scale> scales;
        for (const ShipCounts& mix : mixes) {
            Scale s;
            s.mix = mix;
            s.steps = *std::max_element(mix.begin(), mix.end());
            s.top = std::numeric_limits<std::int64_t>::max();
            for (const int t : m_free)
                if (mix[t] > 0)
                    s.top =
                        std::min(s.top, (std::int64_t{m_most[t]} - m_least[t]) * s.steps / mix[t]);
            scales.push_back(s);
        }
        const Trial* best = pick(&least, nullptr, winPercent);
        if (chanceHolds(least, winPercent)) {
            for (Scale& s : scales)
                s.above = 0;
        }
        for (;;) {
            std::vector<ShipCounts> probes;
            std::vector<Scale*> probing;
            for (Scale& s : scales) {
                // A mix still climbing whose next fleet is already dearer than the best that
                // holds has nothing better to give where the cost counts: it stops, so that a
                // mix that never wins does not climb to its maxima.
                if (s.above < 0 && best && objective() == PlanObjective::Cost &&
                    fleetCost(along(s.mix, s.below + 1, s.steps)).total() > best->cost.total())
                    continue;
                // Steps whose fleet is that of a step already judged share its verdict.
                while (s.above < 0 ? s.below < s.top : s.above - s.below > 1) {
                    s.probe = s.above < 0 ? std::min(std::max<std::int64_t>(1, 2 * s.below), s.top)
                                          : (s.below + s.above) / 2;
                    const ShipCounts fleet = along(s.mix, s.probe, s.steps);
                    if (fleet == along(s.mix, s.below, s.steps)) {
                        s.below = s.probe;
                    } else if (s.above >= 0 && fleet == along(s.mix, s.above, s.steps)) {
                        s.above = s.probe;
                    } else {
                        probes.push_back(fleet);
                        probing.push_back(&s);
                        break;
                    }
                }
            }
            if (probes.empty())
                break;
            const std::vector<const Trial*> judged = m_book.judgeAll(probes, winPercent, true);
            for (std::size_t i = 0; i < judged.size(); ++i) {
                Scale& s = *probing[i];
                if (chanceHolds(*judged[i], winPercent))
                    s.above = s.probe;
                else
                    s.below = s.probe;
                best = pick(best, judged[i], winPercent);
            }
        }
        if (objective() != PlanObjective::Loss)
            return best;
        // The loss along every mix at doubling steps from its smallest that holds; then the best
        // of them sought along its own mix alone.
        std::vector<ShipCounts> samples;
        std::vector<std::pair<const Scale*, std::int64_t>> sampled;
        for (const Scale& s : scales) {
            if (s.above < 0)
                continue;
            for (std::int64_t m = s.above;; m = std::min(std::max<std::int64_t>(1, 2 * m), s.top)) {
                samples.push_back(along(s.mix, m, s.steps));
                sampled.emplace_back(&s, m);
                if (m >= s.top)
                    break;
            }
        }
        const std::vector<const Trial*> judged = m_book.judgeAll(samples, winPercent);
        std::size_t chosen = judged.size();
        for (std::size_t i = 0; i < judged.size(); ++i) {
            if (pick(best, judged[i], winPercent) != best) {
                best = judged[i];
                chosen = i;
            }
        }
        if (chosen == judged.size())
            return best;
        const Scale& s = *sampled[chosen].first;
        return pick(best,
                    lineSearch(winPercent, sampled[chosen].second, s.above, s.top,
                               [&](std::int64_t m) { return along(s.mix, m, s.steps); }),
                    winPercent);
    }

    // The best count from first to last along a line of fleets, start among them, for the least
    // loss: steps doubling away from start, then the gaps around the best halved until none is
    // left.
    template <class FleetAt>
    const Trial* lineSearch(double winPercent, std::int64_t start, std::int64_t first,
                            std::int64_t last, FleetAt fleetAt) {
        std::map<std::int64_t, const Trial*> known;
        std::vector<std::int64_t> points{start, first, last};
        for (std::int64_t step = 1; start + step < last; step *= 2)
            points.push_back(start + step);
        for (std::int64_t step = 1; start - step > first; step *= 2)
            points.push_back(start - step);
        for (;;) {
            std::vector<ShipCounts> fleets;
            std::vector<std::int64_t> asked;
            for (const std::int64_t p : points) {
                if (known.contains(p) || std::find(asked.begin(), asked.end(), p) != asked.end())
                    continue;
                asked.push_back(p);
                fleets.push_back(fleetAt(p));
            }
            if (asked.empty())
                break;
            const std::vector<const Trial*> judged = m_book.judgeAll(fleets, winPercent);
            for (std::size_t i = 0; i < asked.size(); ++i)
                known[asked[i]] = judged[i];
            const Trial* best = nullptr;
            std::int64_t at = start;
            for (const auto& [p, trial] : known) {
                if (pick(best, trial, winPercent) != best) {
                    best = trial;
                    at = p;
                }
            }
            if (!best)
                return nullptr;
            const auto here = known.find(at);
            points.clear();
            if (here != known.begin() && std::prev(here)->first < at - 1)
                points.push_back((std::prev(here)->first + at) / 2);
            if (std::next(here) != known.end() && std::next(here)->first > at + 1)
                points.push_back((at + std::next(here)->first + 1) / 2);
        }
        const Trial* best = nullptr;
        for (const auto& [p, trial] : known)
            best = pick(best, trial, winPercent);
        return best;
    }

    // The count of one type at a time changed to cut the objective, the others kept, until no
    // type's change cuts it.
    const Trial* adjust(double winPercent, const Trial* best) {
        for (bool changed = true; changed;) {
            changed = false;
            for (const int t : m_free) {
                const Trial* found = objective() == PlanObjective::Cost
                                         ? fewest(winPercent, best, t)
                                         : bestCount(winPercent, best, t);
                if (found != best) {
                    best = found;
                    changed = true;
                }
            }
        }
        return best;
    }

    // The fewest units of type t with which best's chance still holds, halving the gap between
    // a count known to fall short and one known to hold.
    const Trial* fewest(double winPercent, const Trial* best, int t) {
        ShipCounts fleet = best->fleet;
        std::int64_t below = m_least[t] - 1;
        std::int64_t above = fleet[t];
        while (above - below > 1) {
            const std::int64_t probe = below < m_least[t] ? m_least[t] : (below + above) / 2;
            fleet[t] = static_cast<std::int32_t>(probe);
            const Trial& trial = m_book.judgeOne(fleet, winPercent);
            if (holds(trial, winPercent)) {
                above = probe;
                best = pick(best, &trial, winPercent);
            } else {
                below = probe;
            }
        }
        return best;
    }

    // The count of type t with the best objective, the other types as in best.
    const Trial* bestCount(double winPercent, const Trial* best, int t) {
        ShipCounts fleet = best->fleet;
        const Trial* found =
            lineSearch(winPercent, fleet[t], m_least[t], m_most[t], [&](std::int64_t c) {
                fleet[t] = static_cast<std::int32_t>(c);
                return fleet;
            });
        return pick(best, found, winPercent);
    }

    // Some units of one type traded for as much of another: all of them, a half, a quarter, an
    // eighth, then one unit; every such trade at once. The likeliest trade whose chance holds is
    // cut back along its own mix (one unit's trade by the adjustments) and kept when that is
    // better. Where the chance rises steeply with the fleet, as it does near the answer, a
    // better mix at the same cost holds at once and a worse one falls short as soon, so that
    // most trades cost few battles.
    const Trial* swap(double winPercent, const Trial* best) {
        for (int level = 0; level <= kSwapLevels; ++level) {
            for (;;) {
                std::vector<ShipCounts> trades;
                for (const int t : m_free) {
                    const std::int32_t spare = best->fleet[t] - m_least[t];
                    const std::int32_t given =
                        level < kSwapLevels ? spare >> level : std::min(spare, 1);
                    if (given < 1)
                        continue;
                    const std::int64_t value = std::int64_t{given} * unitCost(t);
                    for (const int u : m_free) {
                        const std::int64_t taken = (value + unitCost(u) / 2) / unitCost(u);
                        if (u == t || taken < 1 || best->fleet[u] + taken > m_most[u])
                            continue;
                        ShipCounts trade = best->fleet;
                        trade[t] -= given;
                        trade[u] += static_cast<std::int32_t>(taken);
                        trades.push_back(trade);
                    }
                }
                const Trial* likeliest = nullptr;
                for (const Trial* trial : m_book.judgeAll(trades, winPercent))
                    if (holds(*trial, winPercent) && (!likeliest || likelier(*trial, *likeliest)))
                        likeliest = trial;
                if (!likeliest)
                    break;
                const Trial* cut =
                    level < kSwapLevels
                        ? pick(likeliest, coarse(winPercent, {mixOf(likeliest->fleet)}), winPercent)
                        : adjust(winPercent, likeliest);
                if (pick(best, cut, winPercent) == best)
                    break;
                best = cut;
            }
        }
        return best;
    }

    static std::int64_t unitCost(int type) {
        return std::int64_t{unitStats[type].costT} + unitStats[type].costK;
    }

    // The counts of fleet above the least, as a mix.
    ShipCounts mixOf(const ShipCounts& fleet) const {
        ShipCounts mix{};
        for (const int t : m_free)
            mix[t] = fleet[t] - m_least[t];
        return mix;
    }

    // The best of best and the fleets one unit away from it in one or two types.
    const Trial* neighbours(double winPercent, const Trial* best) {
        std::vector<ShipCounts> fleets;
        auto add = [&](const ShipCounts& fleet) {
            if (worthTrying(fleet, *best))
                fleets.push_back(fleet);
        };
        auto within = [&](const ShipCounts& fleet, int t) {
            return fleet[t] >= m_least[t] && fleet[t] <= m_most[t];
        };
        for (std::size_t i = 0; i < m_free.size(); ++i) {
            for (const int di : {-1, 1}) {
                ShipCounts one = best->fleet;
                const int t = m_free[i];
                one[t] += di;
                if (!within(one, t))
                    continue;
                add(one);
                for (std::size_t j = i + 1; j < m_free.size(); ++j) {
                    for (const int dj : {-1, 1}) {
                        ShipCounts two = one;
                        const int u = m_free[j];
                        two[u] += dj;
                        if (within(two, u))
                            add(two);
                    }
                }
            }
        }
        for (const Trial* trial : m_book.judgeAll(fleets, winPercent))
            best = pick(best, trial, winPercent);
        return best;
    }

    const PlanQuestion& m_question;
    TrialBook& m_book;
    ShipCounts m_least{};
    ShipCounts m_most{};
    std::vector<int> m_free;          // the types whose count may change, in type order
    std::vector<ShipCounts> m_mixes;  // the starting mixes of the coarse search
};

PlanAnswer stoppedAnswer() {
    PlanAnswer answer;
    answer.stopped = true;
    return answer;
}

// A trial with the figures of all its battles.
PlanCandidate candidateOf(const Trial& trial) {
    return {trial.fleet, trial.cost, trial.battles(), trial.chance(), trial.lossMean()};
}

// A trial whose chance holds, with the share of the battles that decided it; its loss is the one
// compared, over kLossBattles battles, where the loss counts, else over all its battles.
PlanCandidate candidateAt(const Trial& trial, const Ruling& ruling, PlanObjective objective) {
    const TrialMark& mark = *ruling.mark;
    const double loss =
        objective == PlanObjective::Loss ? trial.lossMean(kLossBattles) : trial.lossMean();
    return {trial.fleet, trial.cost, mark.battles, wilsonShare(mark.wins, mark.battles), loss};
}

}  // namespace

std::string answerQuery(const PlanQuestion& question, const PlanAnswer& answer) {
    BattleSetup setup = question.setup;
    setup.attackerCounts = answer.best.fleet;
    return "sim=1&" + setupQuery(setup);
}

std::uint64_t recheckSeed(std::uint64_t seed, int attempt) {
    return seed + 1 + static_cast<std::uint64_t>(attempt);
}

PlanAnswer findPlan(const PlanQuestion& question, BatchControl* control, PlanProgress* progress,
                    const RecheckFight& fight) {
    if (checkQuestion(question))
        throw std::invalid_argument("the question cannot be answered: see checkQuestion");
    PlanAnswer answer;
    try {
        TrialBook book(question, control, progress);
        Search search(question, book);

        std::vector<double> chances(kFrontierChances.begin(), kFrontierChances.end());
        if (std::find(chances.begin(), chances.end(), question.winPercent) == chances.end())
            chances.push_back(question.winPercent);
        std::sort(chances.begin(), chances.end());
        const Trial* found = search.run(question.winPercent);
        for (const double chance : chances)
            if (chance != question.winPercent)
                search.runAlong(chance, found ? found->fleet : ShipCounts{});

        // The best of every fleet tried, whichever chance it was tried for; one tried for
        // another chance that might be the better is first fought until its verdict is known.
        auto bestAt = [&](double chance) {
            auto best = [&] {
                const Trial* holding = nullptr;
                for (const Trial& trial : book.trials())
                    if (judge(trial, chance, question.objective) == Verdict::Holds &&
                        (!holding || better(trial, *holding, question.objective)))
                        holding = &trial;
                return holding;
            };
            const Trial* before = best();
            std::vector<ShipCounts> open;
            for (const Trial& trial : book.trials())
                if (judge(trial, chance, question.objective) == Verdict::Open &&
                    (!before || better(trial, *before, question.objective)))
                    open.push_back(trial.fleet);
            book.judgeAll(open, chance);
            return best();
        };
        for (const double chance : chances) {
            FrontierPoint point;
            point.winPercent = chance;
            if (const Trial* best = bestAt(chance)) {
                point.reached = true;
                point.fleet =
                    candidateAt(*best, rule(*best, chance, question.objective), question.objective);
            }
            answer.frontier.push_back(point);
        }
        const Trial* best = bestAt(question.winPercent);
        answer.reached = best != nullptr;
        if (!best) {
            for (const Trial& trial : book.trials())
                if (!best || likelier(trial, *best))
                    best = &trial;
        }

        // The fleets to re-check, best first: the one found, then, should its re-check not
        // confirm it, every other whose chance held, once every fleet tried is judged.
        std::vector<const Trial*> queue{best};
        auto fillQueue = [&] {
            std::vector<ShipCounts> open;
            for (const Trial& trial : book.trials())
                if (judge(trial, question.winPercent, question.objective) == Verdict::Open)
                    open.push_back(trial.fleet);
            book.judgeAll(open, question.winPercent);
            for (const Trial& trial : book.trials())
                if (&trial != best &&
                    judge(trial, question.winPercent, question.objective) == Verdict::Holds)
                    queue.push_back(&trial);
            std::sort(queue.begin() + 1, queue.end(), [&](const Trial* a, const Trial* b) {
                return better(*a, *b, question.objective);
            });
        };
        const RecheckFight& fightOne = fight ? fight : RecheckFight(fightRequest);
        FoughtRequest first;
        for (std::size_t i = 0; i < queue.size() && i < static_cast<std::size_t>(kMostRechecks);
             ++i) {
            RequestOrder order;
            order.setup = question.setup;
            order.setup.attackerCounts = queue[i]->fleet;
            order.runs = question.recheckBattles;
            order.seed = recheckSeed(question.seed, static_cast<int>(i));
            order.threads = question.threads;
            FoughtRequest fought = fightOne(order, control);
            if (fought.stopped)
                return stoppedAnswer();
            PlanRecheck recheck;
            recheck.fleet = queue[i]->fleet;
            recheck.seed = order.seed;
            recheck.battles = fought.tally.runs;
            recheck.wins = wilsonShare(fought.tally.attackerWins, fought.tally.runs);
            recheck.confirms = answer.reached && recheck.wins.low >= question.winPercent;
            answer.rechecks.push_back(recheck);
            if (recheck.confirms) {
                best = queue[i];
                answer.confirmed = true;
                answer.recheckSeed = order.seed;
                answer.recheck = std::move(fought);
                break;
            }
            if (i == 0) {
                first = std::move(fought);
                if (answer.reached)
                    fillQueue();
            }
        }
        if (!answer.confirmed) {
            answer.recheckSeed = answer.rechecks.front().seed;
            answer.recheck = std::move(first);
        }
        answer.best = answer.reached
                          ? candidateAt(*best, rule(*best, question.winPercent, question.objective),
                                        question.objective)
                          : candidateOf(*best);
        for (const Trial& trial : book.trials())
            answer.candidates.push_back(candidateOf(trial));
        answer.battles = book.battles();
        answer.seed = question.seed;
        // The frontier's chances are the search's; at the question's own chance it shows the
        // answer.
        if (answer.confirmed)
            for (FrontierPoint& point : answer.frontier)
                if (point.winPercent == question.winPercent)
                    point.fleet = answer.best;
    } catch (const PlanStopped&) {
        return stoppedAnswer();
    }
    return answer;
}

}  // namespace tavrel
