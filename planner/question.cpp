/*
 * Checks a question, prices a fleet and writes fleets and questions as text. checkQuestion returns
 * at the first fault it meets, so the order of its tests decides which one is named. Both text
 * functions fill a BattleSetup with only the side they mean to write and leave the format to
 * setupQuery.
 */
#include "planner/question.h"

#include <charconv>
#include <set>

#include "simbridge/page_query.h"

namespace tavrel {

PlanProblem checkQuestion(const PlanQuestion& question) {
    if (question.units.empty())
        return {PlanFault::NoUnits};
    std::set<int> seen;
    std::int64_t units = 0;
    for (const PlanUnit& unit : question.units) {
        // The range test comes first, so that attackerMaySend is asked only about types from 1 to
        // kTypeCount.
        if (unit.type < 1 || unit.type > kTypeCount || !attackerMaySend(unit.type))
            return {PlanFault::NotSendable, unit.type};
        if (!seen.insert(unit.type).second)
            return {PlanFault::Repeated, unit.type};
        if (unit.least < 0 || unit.least > unit.most)
            return {PlanFault::LeastAboveMost, unit.type};
        // A type gets this far only once, so the 64-bit sum of 32-bit maxima cannot overflow.
        units += unit.most;
    }
    // The negated test also refuses a chance that is not a number.
    if (!(question.winPercent > 0 && question.winPercent < 100))
        return {PlanFault::ChanceOutside};
    BattleSetup atMaxima = question.setup;
    // The maxima already stand for the attacker; counts left in the setup would be added on top of
    // them.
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
        // Widened before the product, which could pass 32 bits for a large count.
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

std::vector<std::string> planArguments(const PlanQuestion& question) {
    // The shortest digits that read back as the same chance.
    char chance[32];
    // to_chars writes no terminating zero, so the string below must end at written.ptr. A chance
    // of 95.0 becomes 95, one of 99.5 stays 99.5.
    const auto written = std::to_chars(chance, chance + sizeof chance, question.winPercent);
    std::string units;
    for (const PlanUnit& unit : question.units) {
        if (!units.empty())
            units += ',';
        units += std::string(unitCode[static_cast<std::size_t>(unit.type)]) + '=' +
                 std::to_string(unit.least) + ':' + std::to_string(unit.most);
    }
    BattleSetup defender = question.setup;
    defender.attackerCounts = {};
    return {"--plan",
            "--win",
            std::string(chance, written.ptr),
            "--minimize",
            question.objective == PlanObjective::Cost ? "cost" : "loss",
            "--use",
            units,
            "--seed",
            std::to_string(question.seed),
            "sim=1&" + setupQuery(defender)};
}

}  // namespace tavrel
