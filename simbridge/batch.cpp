#include "simbridge/batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/battle.h"
#include "engine/battle_memory.h"
#include "engine/random.h"
#include "simbridge/processors.h"

namespace tavrel {

namespace {

// A bijection on 64 bits: a right shift folded in by xor can be undone, and so can a
// multiplication by an odd constant.
std::uint64_t mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The threads that help the batches, started once and kept: a batch of a few dozen short battles
// takes about as long as starting and joining a thread for each processor, and a search fights
// many such blocks one after another. Any number of batches may run at once, from any threads;
// each takes the helpers that are free, and its caller works on it too, so a batch always ends
// even when every helper is busy with another.
class HelperPool {
  public:
    static HelperPool& instance() {
        static HelperPool pool;
        return pool;
    }

    // Calls work() on the calling thread and on up to helpers threads of the pool at the same
    // time, and returns once every call has returned. work must not throw. A helper that is
    // free only after the caller's own call has returned is not asked any more: by then the
    // work is all taken.
    void run(unsigned helpers, const std::function<void()>& work) {
        Task task{&work, helpers};
        if (helpers > 0) {
            const std::lock_guard lock(m_mutex);
            grow(helpers);
            if (!m_threads.empty())
                m_tasks.push_back(&task);
        }
        m_wake.notify_all();
        work();
        std::unique_lock lock(m_mutex);
        if (task.open > 0)
            std::erase(m_tasks, &task);
        task.open = 0;
        m_done.wait(lock, [&] { return task.active == 0; });
    }

    HelperPool(const HelperPool&) = delete;
    HelperPool& operator=(const HelperPool&) = delete;

  private:
    struct Task {
        const std::function<void()>* work;
        unsigned open;        // helpers still wanted
        unsigned active = 0;  // helpers in work() now
    };

    HelperPool() = default;
    ~HelperPool() {
        {
            const std::lock_guard lock(m_mutex);
            m_quitting = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // At least wanted helpers, as far as the system lets threads start; under the lock.
    void grow(unsigned wanted) {
        while (m_threads.size() < wanted) {
            try {
                m_threads.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                return;  // fewer helpers only cost time
            }
        }
    }

    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quitting || !m_tasks.empty(); });
            if (m_quitting)
                return;
            Task* task = m_tasks.front();
            if (--task->open == 0)
                m_tasks.pop_front();
            ++task->active;
            lock.unlock();
            (*task->work)();
            lock.lock();
            // The caller may return as soon as active reaches 0, taking the task with it.
            if (--task->active == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a task was posted, or the pool is quitting
    std::condition_variable m_done;  // a task's last helper has finished
    std::deque<Task*> m_tasks;       // tasks that still want helpers, oldest first
    std::vector<std::thread> m_threads;
    bool m_quitting = false;
};

}  // namespace

std::uint64_t runSeed(std::uint64_t seed, std::int64_t run) {
    // Both steps are bijections, so different runs of one seed never share a stream.
    return mix64(mix64(seed) + static_cast<std::uint64_t>(run));
}

std::int64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 for a value it cannot tell; the 0 returned then makes threadsForMemory
    // leave the wanted count unreduced.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::int64_t>(pages) * pageSize;
}

unsigned threadsForMemory(unsigned wanted, std::int64_t units, std::int64_t memoryBytes) {
    if (units <= 0 || memoryBytes <= 0)
        return std::max(1u, wanted);
    const std::int64_t fitting = memoryBytes / 2 / battleBytes(units);
    return static_cast<unsigned>(std::clamp<std::int64_t>(fitting, 1, std::max(1u, wanted)));
}

unsigned chooseThreads(unsigned wanted, std::int64_t battles, const BattleSetup& setup) {
    const unsigned asked = wanted != 0 ? wanted : usableProcessors();
    const auto useful =
        static_cast<unsigned>(std::min<std::int64_t>(asked, std::max<std::int64_t>(battles, 1)));
    return threadsForMemory(useful, unitTotal(setup), physicalMemory());
}

void BatchResult::merge(const BatchResult& other) {
    tally.merge(other.tally);
    shots += other.shots;
    draws += other.draws;
    stopped = stopped || other.stopped;
    if (other.byType) {
        if (!byType)
            byType.emplace();
        byType->merge(*other.byType);
    }
}

FoughtBattle fightBattle(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle,
                         BatchControl* control, RoundObserver* observer) {
    if (battle < 1)
        throw std::invalid_argument("battles are numbered from 1");
    Battle fight;
    fight.tech = setup.tech;
    fight.attackerCounts = setup.attackerCounts;
    fight.defenderCounts = setup.defenderCounts;
    fight.observe(observer);
    BattleControl watch;
    if (control) {
        watch.stop = &control->stop;
        watch.shots = &control->battleShots;
        watch.round = &control->round;
    }
    Random rng(runSeed(seed, battle - 1));
    const BattleResult fought = fight.simulate(rng, watch);
    FoughtBattle result;
    result.stopped = fought.stopped;
    if (fought.stopped)
        return result;
    result.rounds = fought.rounds;
    result.outcome = static_cast<std::int32_t>(fought.outcome);
    result.attackerLeft = fight.survivors(1);
    result.defenderLeft = fight.survivors(2);
    result.shots = fight.shots();
    return result;
}

std::vector<BatchResult> runBatches(std::span<const BatchOrder> orders, unsigned threads,
                                    BatchControl* control) {
    // The battles of all orders, one after another: order o holds battles starts[o] to
    // starts[o + 1] - 1 of them.
    std::vector<std::int64_t> starts{0};
    for (const BatchOrder& order : orders)
        starts.push_back(starts.back() + order.runs.size());
    const std::int64_t count = starts.back();
    std::vector<BatchResult> results(orders.size());
    if (count == 0)
        return results;
    threads = static_cast<unsigned>(std::clamp<std::int64_t>(threads, 1, count));

    // Battles are handed out in small chunks from a shared counter; the sums are integers, so
    // the order in which the chunks finish does not change the result.
    const std::int64_t chunk =
        std::max<std::int64_t>(1, count / (static_cast<std::int64_t>(threads) * 16));
    std::atomic<std::int64_t> next{0};
    std::vector<std::vector<BatchResult>> partial(threads, std::vector<BatchResult>(orders.size()));
    std::atomic<unsigned> joined{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    std::atomic<bool> stop{false};
    auto stopAsked = [control] { return control && control->stop.load(std::memory_order_relaxed); };

    const std::function<void()> work = [&] {
        // At most threads calls join: the caller and threads - 1 helpers.
        const unsigned index = joined.fetch_add(1, std::memory_order_relaxed);
        try {
            Battle battle;
            std::size_t current = orders.size();  // the order whose set-up battle holds
            std::optional<TypeCounter> counter;   // what each type did, for an order that counts it
            // The engine stores its own count of shots, so only a batch of one battle lets it
            // publish into the control; every battle looks at the stop flag.
            BattleControl watch;
            if (control) {
                watch.stop = &control->stop;
                if (count == 1) {
                    watch.shots = &control->battleShots;
                    watch.round = &control->round;
                }
            }
            while (!stop.load(std::memory_order_relaxed) && !stopAsked()) {
                const std::int64_t first = next.fetch_add(chunk, std::memory_order_relaxed);
                if (first >= count)
                    break;
                const std::int64_t last = std::min(count, first + chunk);
                auto o = static_cast<std::size_t>(
                    std::upper_bound(starts.begin(), starts.end(), first) - starts.begin() - 1);
                for (std::int64_t k = first; k < last && !stopAsked(); ++k) {
                    while (k >= starts[o + 1])
                        ++o;
                    const BatchOrder& order = orders[o];
                    if (o != current) {
                        battle.tech = order.setup->tech;
                        battle.attackerCounts = order.setup->attackerCounts;
                        battle.defenderCounts = order.setup->defenderCounts;
                        // Observed battles take the engine's plain path: only for an order that
                        // counts what each type did.
                        std::optional<TypeTotals>& totals = partial[index][o].byType;
                        if (order.byType) {
                            if (!totals)
                                totals.emplace();
                            battle.observe(&counter.emplace(*totals));
                        } else {
                            battle.observe(nullptr);
                        }
                        current = o;
                    }
                    const std::int64_t run = order.runs.first + (k - starts[o]);
                    Random rng(runSeed(order.seed, run));
                    const BattleResult fought = battle.simulate(rng, watch);
                    if (fought.stopped)
                        break;
                    const auto outcome = static_cast<std::int32_t>(fought.outcome);
                    const ShipCounts attackerLeft = battle.survivors(1);
                    const ShipCounts defenderLeft = battle.survivors(2);
                    BatchResult& mine = partial[index][o];
                    mine.tally.add(fought.rounds, outcome, attackerLeft, defenderLeft);
                    if (order.sample)
                        order.sample->record(run, fought.rounds, outcome, attackerLeft,
                                             defenderLeft);
                    mine.shots += battle.shots();
                    mine.draws += rng.draws();
                    if (control) {
                        control->shots.fetch_add(battle.shots(), std::memory_order_relaxed);
                        control->battlesDone.fetch_add(1, std::memory_order_relaxed);
                    }
                    // The buffers of a huge battle go back at once rather than when the batch
                    // ends; a small battle's stay for the next one.
                    battle.trimMemory();
                }
            }
        } catch (...) {
            const std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };

    HelperPool::instance().run(threads - 1, work);
    if (failure)
        std::rethrow_exception(failure);

    const bool stopped = stopAsked();
    for (std::size_t o = 0; o < orders.size(); ++o) {
        results[o].stopped = stopped;
        for (const std::vector<BatchResult>& mine : partial)
            results[o].merge(mine[o]);
    }
    return results;
}

BatchResult runBatch(const BattleSetup& setup, RunRange runs, unsigned threads, std::uint64_t seed,
                     BattleSample* sample, BatchControl* control, bool byType) {
    const BatchOrder order{&setup, runs, seed, sample, byType};
    return runBatches(std::span(&order, 1), threads, control).front();
}

}  // namespace tavrel
