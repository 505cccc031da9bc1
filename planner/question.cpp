#include "planner/question.h"

#include <set>

#include "simbridge/page_query.h"

namespace tavrel {

PlanProblem checkQuestion(const PlanQuestion& question) {
    if (question.units.empty())
        return {PlanFault::NoUnits};
    std::set<int> seen;
    std::int64_t units = 0;
    for (const PlanUnit& unit : question.units) {
        if (unit.type < 1 || unit.type > kTypeCount || !attackerMaySend(unit.type))
            return {PlanFault::NotSendable, unit.type};
        if (!seen.insert(unit.type).second)
            return {PlanFault::Repeated, unit.type};
        if (unit.least < 0 || unit.least > unit.most)
            return {PlanFault::LeastAboveMost, unit.type};
        units += unit.most;
    }
    // The negated test also refuses a chance that is not a number.
    if (!(question.winPercent > 0 && question.winPercent < 100))
        return {PlanFault::ChanceOutside};
    BattleSetup atMaxima = question.setup;
    atMaxima.attackerCounts = {};
    units += unitTotal(atMaxima);
    if (units > kMaxRequestUnits)
        return {PlanFault::OverUnitLimit, 0, units};
    if (question.recheckBattles < 1)
        return {PlanFault::NoRecheck};
    return {};
}

FleetCost fleetCost(const ShipCounts& fleet) {
    FleetCost cost;
    for (int t = 1; t <= kTypeCount; ++t) {
        cost.first += std::int64_t{fleet[t]} * unitStats[t].costT;
        cost.second += std::int64_t{fleet[t]} * unitStats[t].costK;
    }
    return cost;
}

std::string fleetQuery(const ShipCounts& fleet) {
    BattleSetup attackerOnly;
    attackerOnly.attackerCounts = fleet;
    return setupQuery(attackerOnly);
}

}  // namespace tavrel
