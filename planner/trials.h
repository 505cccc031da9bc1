#pragma once

// The planner's trials: every fleet it tries is fought on the same battles of the search's seed
// (battle k from runSeed(seed, k), whatever the fleet), so that neighbouring fleets meet the same
// luck, and in blocks that double, judged after each block against the chance asked for.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "planner/question.h"
#include "simbridge/batch.h"
#include "simbridge/statistics.h"

namespace tavrel {

// A fleet is judged after its first kFirstMark battles, then each time their number has doubled.
inline constexpr std::int64_t kFirstMark = 32;
// Where the fleet with the least mean loss is wanted, every fleet whose chance holds is fought
// for this many battles at least, and its loss is their mean: the same battles for every fleet.
inline constexpr std::int64_t kLossBattles = 1024;

// The battles after which a fleet whose chance is still undecided counts as falling short of
// winPercent: the least mark at which a fleet that won every battle would hold the chance, times
// four, and at least 1024; no more than 2^20.
std::int64_t lastMark(double winPercent);

// The sums of a fleet's first battles, where it was judged.
struct TrialMark {
    std::int64_t battles = 0;
    std::int64_t wins = 0;
    double loss = 0;  // the attacker's loss in both resources, summed over the battles
};

// One fleet tried, and what its battles gave so far.
struct Trial {
    ShipCounts fleet{};
    FleetCost cost;
    std::vector<TrialMark> marks;  // at kFirstMark, 2 kFirstMark, ... battles
    Tally tally;                   // every battle fought

    std::int64_t battles() const { return marks.empty() ? 0 : marks.back().battles; }
    // The attacker's wins over every battle fought, with their 95 % Wilson interval; none
    // fought, a share of 0 out of 0.
    Share chance() const;
    // The mean loss over every battle fought, or over the first battles only.
    double lossMean() const;
    double lossMean(std::int64_t battles) const;
};

// What a trial's battles say of its chance against winPercent.
enum class Verdict {
    Open,   // more battles are needed
    Holds,  // at a mark the whole interval lay at or above winPercent
    Short,  // at a mark it lay wholly below, or the last mark came undecided
};

// The verdict of the first mark that decides, and that mark; Open, with no mark, while none has.
// The first battles decide it, so more battles fought for another chance never change it. For
// the least loss, a fleet whose chance holds stays Open until it has kLossBattles battles.
struct Ruling {
    Verdict verdict = Verdict::Open;
    const TrialMark* mark = nullptr;
};
Ruling rule(const Trial& trial, double winPercent, PlanObjective objective);
Verdict judge(const Trial& trial, double winPercent, PlanObjective objective);

// Whether a is the better answer than b, both of whose chances hold: the smaller objective (for
// the loss, over the first kLossBattles battles), then the smaller cost, then the smaller counts
// of the lowest type that differs. Only the first battles count, as for the verdicts.
bool better(const Trial& a, const Trial& b, PlanObjective objective);

// Whether a shows the higher chance than b: the higher lower bound, then the higher share, then
// the dearer fleet (so that of fleets that never win the largest is shown), then as better().
bool likelier(const Trial& a, const Trial& b);

// What a search shows to another thread while it runs. Every member may be read at any time.
class PlanProgress {
  public:
    std::atomic<std::int64_t> candidates{0};  // fleets tried
    std::atomic<std::int64_t> battles{0};     // battles fought

    struct Best {
        bool found = false;  // a fleet whose chance holds
        ShipCounts fleet{};
        FleetCost cost;
        Share chance;
        double lossMean = 0;
    };
    Best best() const;
    void setBest(const Best& best);

  private:
    mutable std::mutex m_mutex;
    Best m_best;
};

// Ended by the control's stop.
struct PlanStopped {};

// Every fleet a search has tried, each fought on the search's seed as far as its verdicts
// needed. Fights on the question's threads through runBatch; control's stop ends a fight by
// throwing PlanStopped, and its progress counts every battle.
class TrialBook {
  public:
    TrialBook(const PlanQuestion& question, BatchControl* control, PlanProgress* progress);

    // The trials of fleets, each fought until its verdict against winPercent is no longer Open,
    // in the order of fleets. A fleet tried before goes on from its battles so far. With
    // chanceOnly the verdict is of the chance alone, as where the cost is made least: a fleet
    // whose chance holds is not fought on for its loss.
    std::vector<const Trial*> judgeAll(std::span<const ShipCounts> fleets, double winPercent,
                                       bool chanceOnly = false);
    const Trial& judgeOne(const ShipCounts& fleet, double winPercent, bool chanceOnly = false);

    // Every fleet tried, in the order first tried.
    const std::deque<Trial>& trials() const { return m_trials; }
    std::int64_t battles() const { return m_battles; }

  private:
    Trial& trialOf(const ShipCounts& fleet);
    void fightNextBlocks(std::span<Trial* const> trials);
    void report(const Trial& trial, double winPercent);

    const PlanQuestion& m_question;
    BatchControl* m_control;
    PlanProgress* m_progress;
    std::deque<Trial> m_trials;
    std::map<ShipCounts, std::size_t> m_index;
    std::int64_t m_battles = 0;
    const Trial* m_best = nullptr;  // of the question's own chance, for the progress
};

}  // namespace tavrel
