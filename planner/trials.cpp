/*
 * Fights fleets in doubling blocks until their wins settle whether a chance holds, and ranks them
 * by objective or by chance. judgeAll finds or adds a trial for each fleet, then alternates
 * between judge and fightNextBlocks until none is Open, and finally reports to the progress. Each
 * block leaves a cumulative mark, and verdicts are read from the marks in order, so a trial can be
 * judged again for another chance without losing its battles. A stop leaves by throwing
 * PlanStopped.
 */
#include "planner/trials.h"

#include <algorithm>
#include <tuple>

namespace tavrel {

namespace {

// The attacker's loss in both resources over the battles of a tally of fleet.
double lossSum(const ShipCounts& fleet, const Tally& tally) {
    double sum = 0;
    for (int t = 1; t <= kTypeCount; ++t) {
        // Units sent over all battles minus those that survived: 10 sent in each of 32 battles
        // with 300 survivors in the tally make 20 lost.
        const std::int64_t lost = std::int64_t{fleet[t]} * tally.runs - tally.attackerSurvivors[t];
        sum += static_cast<double>(lost) *
               static_cast<double>(std::int64_t{unitStats[t].costT} + unitStats[t].costK);
    }
    return sum;
}

// The objective of a trial whose chance holds.
double objectiveOf(const Trial& trial, PlanObjective objective) {
    return objective == PlanObjective::Cost ? static_cast<double>(trial.cost.total())
                                            : trial.lossMean(kLossBattles);
}

}  // namespace

// With n wins in n battles the Wilson lower bound is about n / (n + 3.84). For 95 % it is 94.3 at
// 64 and 97.1 at 128, and 4 * 128 = 512 is raised to 1024. For 99 % the first mark is 512, which
// gives 2048.
std::int64_t lastMark(double winPercent) {
    constexpr std::int64_t kMost = std::int64_t{1} << 20;
    std::int64_t allWins = kFirstMark;
    while (allWins < kMost && wilsonShare(allWins, allWins).low < winPercent)
        allWins *= 2;
    return std::clamp<std::int64_t>(4 * allWins, 1024, kMost);
}

// Reads the newest mark, which may lie beyond the one that decided a verdict; rule gives the
// deciding mark.
Share Trial::chance() const {
    if (marks.empty())
        return {};
    return wilsonShare(marks.back().wins, marks.back().battles);
}

double Trial::lossMean() const {
    return marks.empty() ? 0 : marks.back().loss / static_cast<double>(marks.back().battles);
}

// Takes the first mark with at least this many battles, and all battles fought where no mark
// reaches that far. kLossBattles is itself a mark, as 32 doubled five times is 1024.
double Trial::lossMean(std::int64_t battles) const {
    for (const TrialMark& mark : marks)
        if (mark.battles >= battles)
            return mark.loss / static_cast<double>(mark.battles);
    return lossMean();
}

// The mark returned points into trial.marks, so it must be used before another block is added to
// the trial.
Ruling rule(const Trial& trial, double winPercent, PlanObjective objective) {
    const std::int64_t last = lastMark(winPercent);
    for (std::size_t i = 0; i < trial.marks.size(); ++i) {
        const TrialMark& mark = trial.marks[i];
        const Share share = wilsonShare(mark.wins, mark.battles);
        if (share.low >= winPercent) {
            // The total fought counts here, not this mark's battles: a fleet that holds at 128
            // stays Open until 1024, and its verdict then still names the mark at 128.
            if (objective == PlanObjective::Loss && trial.battles() < kLossBattles)
                return {Verdict::Open};
            return {Verdict::Holds, &mark};
        }
        // An interval that still straddles the chance decides nothing before the last mark. This
        // bound is what makes the loop in judgeAll end.
        if (share.high < winPercent || mark.battles >= last)
            return {Verdict::Short, &mark};
    }
    return {Verdict::Open};
}

Verdict judge(const Trial& trial, double winPercent, PlanObjective objective) {
    return rule(trial, winPercent, objective).verdict;
}

bool better(const Trial& a, const Trial& b, PlanObjective objective) {
    return std::tuple(objectiveOf(a, objective), a.cost.total(), a.fleet) <
           std::tuple(objectiveOf(b, objective), b.cost.total(), b.fleet);
}

// The fleets are swapped between the tuples, so that under the greater-than the smaller counts win
// a full tie.
bool likelier(const Trial& a, const Trial& b) {
    const Share sa = a.chance(), sb = b.chance();
    return std::tuple(sa.low, sa.percent, a.cost.total(), b.fleet) >
           std::tuple(sb.low, sb.percent, b.cost.total(), a.fleet);
}

PlanProgress::Best PlanProgress::best() const {
    const std::lock_guard lock(m_mutex);
    return m_best;
}

void PlanProgress::setBest(const Best& best) {
    const std::lock_guard lock(m_mutex);
    m_best = best;
}

// The question is kept by reference and must outlive the book.
TrialBook::TrialBook(const PlanQuestion& question, BatchControl* control, PlanProgress* progress)
    : m_question(question), m_control(control), m_progress(progress) {}

// The index stores positions in the deque. Adding at its end leaves references to earlier trials
// valid, which judgeAll, judgeOne and m_best rely on.
Trial& TrialBook::trialOf(const ShipCounts& fleet) {
    const auto [place, added] = m_index.try_emplace(fleet, m_trials.size());
    if (added) {
        Trial& trial = m_trials.emplace_back();
        trial.fleet = fleet;
        trial.cost = fleetCost(fleet);
        if (m_progress)
            m_progress->candidates.fetch_add(1, std::memory_order_relaxed);
    }
    return m_trials[place->second];
}

void TrialBook::fightNextBlocks(std::span<Trial* const> trials) {
    if (m_control && m_control->stop.load(std::memory_order_relaxed))
        throw PlanStopped{};
    // The next block of every trial, fought at once: blocks of a few dozen battles each keep
    // every thread busy together.
    std::vector<BattleSetup> setups(trials.size(), m_question.setup);
    std::vector<BatchOrder> orders;
    std::int64_t battles = 0;
    const BattleSetup* largest = nullptr;
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const std::int64_t first = trials[i]->battles();
        // Each block doubles the total: battles 0 to 32, then 32 to 64, then 64 to 128, the upper
        // end excluded.
        const std::int64_t last = first == 0 ? kFirstMark : 2 * first;
        setups[i].attackerCounts = trials[i]->fleet;
        orders.push_back({&setups[i], RunRange{first, last}, m_question.seed, nullptr});
        battles += last - first;
        if (!largest || unitTotal(setups[i]) > unitTotal(*largest))
            largest = &setups[i];
    }
    const unsigned threads = chooseThreads(m_question.threads, battles, *largest);
    const std::vector<BatchResult> blocks = runBatches(orders, threads, m_control);
    for (std::size_t i = 0; i < trials.size(); ++i) {
        if (blocks[i].stopped)
            throw PlanStopped{};
        Trial& trial = *trials[i];
        // Merged before the mark is taken, so that a mark sums all battles from the first and not
        // those of its block alone.
        trial.tally.merge(blocks[i].tally);
        trial.marks.push_back(
            {trial.tally.runs, trial.tally.attackerWins, lossSum(trial.fleet, trial.tally)});
    }
    m_battles += battles;
    if (m_progress)
        m_progress->battles.fetch_add(battles, std::memory_order_relaxed);
}

void TrialBook::report(const Trial& trial, double winPercent) {
    // The progress shows the best fleet for the question's own chance.
    if (!m_progress || winPercent != m_question.winPercent)
        return;
    // Judged by the question's own objective even after a chanceOnly call, so a fleet still short
    // of its loss battles is not shown. better needs both chances to hold, which this test
    // ensures.
    const Ruling ruling = rule(trial, winPercent, m_question.objective);
    if (ruling.verdict != Verdict::Holds ||
        (m_best && !better(trial, *m_best, m_question.objective)))
        return;
    m_best = &trial;
    m_progress->setBest({true, trial.fleet, trial.cost,
                         wilsonShare(ruling.mark->wins, ruling.mark->battles),
                         ruling.mark->loss / static_cast<double>(ruling.mark->battles)});
}

std::vector<const Trial*> TrialBook::judgeAll(std::span<const ShipCounts> fleets, double winPercent,
                                              bool chanceOnly) {
    // Under Cost, rule does not ask for kLossBattles, which is all that chanceOnly changes.
    const PlanObjective objective = chanceOnly ? PlanObjective::Cost : m_question.objective;
    std::vector<Trial*> trials;
    trials.reserve(fleets.size());
    for (const ShipCounts& fleet : fleets)
        trials.push_back(&trialOf(fleet));
    // Block by block across the fleets, so that each block of one is as large as its verdict
    // needs and no larger.
    for (;;) {
        std::vector<Trial*> open;
        // A fleet listed twice shares one trial, and must enter a round only once or the same
        // block would be merged twice into its tally. Trials already decided for this chance fight
        // nothing more.
        for (Trial* trial : trials)
            if (judge(*trial, winPercent, objective) == Verdict::Open &&
                std::find(open.begin(), open.end(), trial) == open.end())
                open.push_back(trial);
        if (open.empty())
            break;
        fightNextBlocks(open);
    }
    for (const Trial* trial : trials)
        report(*trial, winPercent);
    return {trials.begin(), trials.end()};
}

const Trial& TrialBook::judgeOne(const ShipCounts& fleet, double winPercent, bool chanceOnly) {
    return *judgeAll(std::span(&fleet, 1), winPercent, chanceOnly).front();
}

}  // namespace tavrel
