/*
 * Checks three planner functions against answers worked out by hand: checkQuestion, which names
 * the fault of a question, fleetCost, which adds up two resources, and fleetQuery, which writes a
 * fleet as address text. Rows of ProblemCase feed one parameterized test; the reported unit count
 * and the recheck have tests of their own. Defenders are written as address text and read by
 * setupFromAddress.
 */
#include "planner/question.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "simbridge/page_query.h"
#include "tests/support/naming.h"

namespace tavrel {
namespace {

struct ProblemCase {
    std::string name;
    std::string defender;
    // An entry reads type, least, most: {5, 5, 4} wants at least 5 and at most 4 of type 5, hence
    // LeastAboveMost.
    std::vector<PlanUnit> units;
    double winPercent;
    PlanFault fault;
    // Stays 0 where the fault belongs to no single type. The row noType expects 0 as the type at
    // fault, so there only the fault value tells the two meanings apart.
    int type = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProblemCase; without it a failure would print the row's raw bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckQuestion : public ::testing::TestWithParam<ProblemCase> {};

// The limit rows sit on either side of 50,000,000 units: 49,999,990 defenders plus maxima of 4 and
// 6 reach it exactly and pass, while 4 and 7 make one too many.
TEST_P(CheckQuestion, FindsTheFirstFault) {
    PlanQuestion question;
    question.setup = setupFromAddress(GetParam().defender);
    question.units = GetParam().units;
    question.winPercent = GetParam().winPercent;
    const PlanProblem problem = checkQuestion(question);
    EXPECT_EQ(problem.fault, GetParam().fault);
    EXPECT_EQ(problem.type, GetParam().type);
    EXPECT_EQ(static_cast<bool>(problem), GetParam().fault != PlanFault::None);
}

// NaN compares false with both bounds, so a check written as "at most 0 or at least 100" would let
// it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Questions, CheckQuestion,
    ::testing::Values(
        ProblemCase{"answerable", "RB2=5", {{3, 0, 10}, {5, 2, 4}}, 95, PlanFault::None},
        ProblemCase{"maximaOfZero", "RB2=5", {{3, 0, 0}}, 50, PlanFault::None},
        ProblemCase{"leastEqualsMost", "RB2=5", {{3, 7, 7}}, 0.001, PlanFault::None},
        ProblemCase{"noUnits", "RB2=5", {}, 95, PlanFault::NoUnits},
        ProblemCase{"energyDrone", "RB2=5", {{3, 0, 1}, {11, 0, 5}}, 95, PlanFault::NotSendable, 11},
        ProblemCase{"defence", "RB2=5", {{16, 0, 5}}, 95, PlanFault::NotSendable, 16},
        ProblemCase{"dome", "RB2=5", {{23, 0, 1}}, 95, PlanFault::NotSendable, 23},
        ProblemCase{"noType", "RB2=5", {{0, 0, 1}}, 95, PlanFault::NotSendable, 0},
        ProblemCase{"pastTheTypes", "RB2=5", {{24, 0, 1}}, 95, PlanFault::NotSendable, 24},
        ProblemCase{"twice", "RB2=5", {{3, 0, 1}, {5, 0, 1}, {3, 0, 9}}, 95, PlanFault::Repeated, 3},
        ProblemCase{"leastAboveMost", "RB2=5", {{3, 0, 9}, {5, 5, 4}}, 95,
                    PlanFault::LeastAboveMost, 5},
        ProblemCase{"negativeLeast", "RB2=5", {{3, -1, 9}}, 95, PlanFault::LeastAboveMost, 3},
        ProblemCase{"chanceZero", "RB2=5", {{3, 0, 9}}, 0, PlanFault::ChanceOutside},
        ProblemCase{"chanceHundred", "RB2=5", {{3, 0, 9}}, 100, PlanFault::ChanceOutside},
        ProblemCase{"chanceNegative", "RB2=5", {{3, 0, 9}}, -5, PlanFault::ChanceOutside},
        ProblemCase{"chanceNotANumber", "RB2=5", {{3, 0, 9}}, kNaN, PlanFault::ChanceOutside},
        ProblemCase{"atTheUnitLimit", "RB2=49999990", {{3, 0, 4}, {5, 0, 6}}, 95,
                    PlanFault::None},
        ProblemCase{"overTheUnitLimit", "RB2=49999990", {{3, 0, 4}, {5, 0, 7}}, 95,
                    PlanFault::OverUnitLimit},
        ProblemCase{"maximaAloneOverTheLimit", "", {{3, 0, 30000000}, {5, 0, 30000000}}, 95,
                    PlanFault::OverUnitLimit}),
    fixtures::ByName());
// clang-format on

TEST(CheckQuestion, CountsTheUnitsAtTheMaxima) {
    PlanQuestion question;
    // The attacker's counts of the set-up are not the question's: the maxima are.
    question.setup = setupFromAddress("KLS=40000000&RB2=49999000&LP2=-5");
    // 49,999,000 + 600 + 401 is one over the limit. Subtracting the -5 would give 49,999,996 and
    // no fault, so a negative count must not make room for others.
    question.units = {{3, 10, 600}, {5, 0, 401}};
    const PlanProblem problem = checkQuestion(question);
    EXPECT_EQ(problem.fault, PlanFault::OverUnitLimit);
    EXPECT_EQ(problem.units, 50'000'001);
}

TEST(CheckQuestion, WantsARecheck) {
    PlanQuestion question;
    // The chance keeps its default here, so the test also relies on that default raising no fault
    // of its own.
    question.units = {{3, 0, 5}};
    question.recheckBattles = 0;
    EXPECT_EQ(checkQuestion(question).fault, PlanFault::NoRecheck);
}

TEST(FleetCost, AddsBothResourcesOfEveryUnit) {
    ShipCounts fleet{};
    fleet[3] = 7;    // I: 3000 + 1000
    fleet[13] = 2;   // KLS: 5000000 + 4000000
    fleet[9] = 100;  // RZ: 0 + 1000
    const FleetCost cost = fleetCost(fleet);
    EXPECT_EQ(cost.first, 7 * 3000 + 2 * 5'000'000);
    EXPECT_EQ(cost.second, 7 * 1000 + 2 * 4'000'000 + 100 * 1000);
    EXPECT_EQ(cost.total(), cost.first + cost.second);
    ShipCounts huge{};
    // The product is 250,000,000,000,000; the expected value widens its first factor so that the
    // multiplication itself is done in 64 bits.
    huge[15] = 50'000'000;  // past 32 bits in either resource
    EXPECT_EQ(fleetCost(huge).first, std::int64_t{50'000'000} * 5'000'000);
}

TEST(FleetQuery, TheAttackersItemsInTheFormsOrder) {
    // Filled in the order 6, 5, 1 so that the expected text shows the order comes from fleetQuery;
    // types with a count of zero are left out.
    ShipCounts fleet{};
    fleet[6] = 100;
    fleet[5] = 700;
    fleet[1] = 3;
    EXPECT_EQ(fleetQuery(fleet), "SH=3&KORV=700&FR=100");
    EXPECT_EQ(fleetQuery(ShipCounts{}), "");
    // What the page reads back is the fleet.
    EXPECT_EQ(setupFromAddress("sim=1&" + fleetQuery(fleet)).attackerCounts, fleet);
}

}  // namespace
}  // namespace tavrel
