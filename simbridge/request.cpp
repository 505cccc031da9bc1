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
    if (order.runs < 1)
        throw std::invalid_argument("a request fights at least one battle");
    if (order.keepStatistics && order.firstBattle != 0)
        throw std::invalid_argument("statistics are of a batch fought from its first battle");

    FoughtRequest fought;
    fought.setup = order.setup;
    fought.seed = order.seed;
    fought.threads = chooseThreads(order.threads, order.runs, order.setup);
    std::optional<BattleSample> sample;
    if (order.keepStatistics)
        sample.emplace(order.setup, order.runs);

    // The battles are one block of the seed's batch. Any split of a batch into blocks, each
    // fought by runBatch and merged, adds up to the same figures, so a rule that decides after
    // whole blocks how many to fight keeps the result independent of the threads too.
    const RunRange battles{order.firstBattle, order.firstBattle + order.runs};
    const BatchResult batch = runBatch(order.setup, battles, fought.threads, order.seed,
                                       sample ? &*sample : nullptr, control);
    fought.tally = batch.tally;
    fought.shots = batch.shots;
    fought.draws = batch.draws;
    fought.stopped = batch.stopped;
    if (fought.stopped)
        return fought;

    fought.figures = computeFigures(order.setup, fought.tally);
    fought.statements = pageStatements(fought.figures, order.decimalSeparator);
    if (sample)
        fought.statistics =
            std::make_shared<const BattleStatistics>(summarize(*sample, order.seed));
    return fought;
}

}  // namespace tavrel
