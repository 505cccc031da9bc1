#include "simbridge/request.h"

#include <stdexcept>

namespace tavrel {

RequestResult SimulationRequestHandler::accept(std::string_view address) {
    // Every navigation replaces the list, request or not.
    m_paramList.replace(splitParams(address, "&"));
    RequestResult result;
    if (!isSimulationRequest(m_paramList))
        return result;

    // Read the whole set-up before touching the engine, so that a refused request leaves the
    // previous battle's inputs and survivors as they were.
    result.setup = readSetup(m_paramList);
    if (std::string refusal = sizeRefusal(result.setup); !refusal.empty()) {
        result.kind = RequestKind::Refused;
        result.refusal = std::move(refusal);
        return result;
    }

    // Load the engine inputs.
    m_battle.tech = result.setup.tech;
    m_battle.attackerCounts = result.setup.ships1;
    m_battle.defenderCounts = result.setup.ships2;
    result.kind = RequestKind::Simulated;
    return result;
}

RequestResult SimulationRequestHandler::handle(std::string_view address,
                                               std::string_view decimalSeparator,
                                               std::int32_t runs) {
    if (runs < 1)
        throw std::invalid_argument("the number of runs must be at least 1");

    RequestResult result = accept(address);
    if (result.kind != RequestKind::Simulated)
        return result;
    const BattleSetup& setup = result.setup;

    // Fight and count; each run's survivors enter the tally on their own.
    const std::uint64_t drawsBefore = m_rng.draws();
    for (std::int32_t i = 0; i < runs; ++i) {
        const BattleResult fought = m_battle.simulate(m_rng);
        result.shots += m_battle.shots();
        result.tally.add(fought.rounds, static_cast<std::int32_t>(fought.outcome),
                         m_battle.survivors(1), m_battle.survivors(2));
    }
    result.draws = m_rng.draws() - drawsBefore;

    // Figures and statements.
    result.figures = computeFigures(setup, result.tally);
    result.statements = pageStatements(result.figures, decimalSeparator);
    return result;
}

}  // namespace tavrel
