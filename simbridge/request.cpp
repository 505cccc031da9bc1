/*
 * Takes a simulator request from its address to its results. readRequest() parses and checks the
 * set-up; the caller then puts an accepted one into a RequestOrder for fightRequest(), which
 * checks the order's battles but not the unit counts. The battles are fought in blocks merged into
 * one batch, and figures, statements and statistics are worked out once, from the merged total.
 */
#include "simbridge/request.h"

#include <optional>
#include <stdexcept>

#include "simbridge/page_query.h"
#include "simbridge/params.h"

namespace tavrel {

RequestReading readRequest(std::string_view address) {
    ParamList params;
    params.replace(splitParams(address, "&"));
    RequestReading reading;
    if (!isSimulationRequest(params))
        return reading;
    reading.setup = readSetup(params);
    reading.refusal = setupRefusal(reading.setup);
    reading.kind = reading.refusal.empty() ? RequestKind::Accepted : RequestKind::Refused;
    return reading;
}

FoughtRequest fightRequest(const RequestOrder& order, BatchControl* control) {
    if (!order.precision && order.runs < 1)
        throw std::invalid_argument("a request fights at least one battle");
    if (order.precision && !validGoal(*order.precision))
        throw std::invalid_argument("a precision of 0.1 to 10 points and at least one battle");
    // keepStatistics is on by default, so an order starting at a later battle has to switch it
    // off.
    if (order.keepStatistics && order.firstBattle != 0)
        throw std::invalid_argument("statistics are of a batch fought from its first battle");

    FoughtRequest fought;
    fought.setup = order.setup;
    fought.seed = order.seed;
    // With a precision goal this is an upper bound; fewer battles may be fought.
    const std::int64_t most = order.precision ? order.precision->mostBattles : order.runs;
    fought.threads = chooseThreads(order.threads, most, order.setup);
    std::optional<BattleSample> sample;

    // The battles are blocks of the seed's batch, each fought by runBatch and merged: any split
    // of a batch into blocks adds up to the same figures, so a rule that decides after whole
    // blocks how many to fight keeps the result independent of the threads too.
    BatchResult batch;
    // Without a goal one block holds all the runs and the loop ends after a single pass. With one,
    // nextBlock() judges the merged tally after each block.
    std::int64_t block = order.precision ? nextBlock(Tally{}, *order.precision) : order.runs;
    while (block > 0) {
        const std::int64_t done = batch.tally.runs;
        // The sample is sized before the block is fought, since runBatch() is handed a pointer to
        // it: blocks of 100 and 300 make it 100, then 400.
        if (order.keepStatistics && !sample)
            sample.emplace(order.setup, block);
        else if (sample)
            sample->grow(done + block);
        // The end is excluded, so blocks join without gap or overlap: from firstBattle 10, blocks
        // of 100 and 50 cover 10 to 110, then 110 to 160.
        const RunRange battles{order.firstBattle + done, order.firstBattle + done + block};
        batch.merge(runBatch(order.setup, battles, fought.threads, order.seed,
                             sample ? &*sample : nullptr, control, order.countByType));
        if (batch.stopped)
            break;
        block = order.precision ? nextBlock(batch.tally, *order.precision) : 0;
    }
    fought.tally = batch.tally;
    fought.shots = batch.shots;
    fought.draws = batch.draws;
    fought.stopped = batch.stopped;
    if (fought.stopped)
        return fought;

    if (order.precision)
        fought.precision = precisionOf(fought.tally, *order.precision);
    if (batch.byType)
        fought.byType = std::make_shared<const TypeTotals>(*batch.byType);
    fought.figures = computeFigures(order.setup, fought.tally);
    fought.statements = pageStatements(fought.figures, order.decimalSeparator);
    if (sample)
        fought.statistics =
            std::make_shared<const BattleStatistics>(summarize(*sample, order.seed));
    return fought;
}

}  // namespace tavrel
