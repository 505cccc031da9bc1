#include "simbridge/request.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavrel {
namespace {

constexpr const char* kPage = "http://sim.example/offline/sim.html?lang=ru";

// A handler over its own battle and a seeded generator, as the window holds them.
class Handler : public ::testing::Test {
  protected:
    RequestResult handle(const std::string& query, std::int32_t runs = 1) {
        return handler.handle(std::string(kPage) + query, ".", runs);
    }

    Battle battle;
    Random rng{20260101};
    SimulationRequestHandler handler{battle, rng};
};

// The printed values of the 13 element statements.
std::vector<std::string> elementValues(const RequestResult& r) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < kFigureIds.size() && i < r.statements.size(); ++i) {
        const std::string& s = r.statements[i];
        const std::string head =
            "document.getElementById(\"" + std::string(kFigureIds[i]) + "\").innerHTML=\"";
        EXPECT_EQ(s.rfind(head, 0), 0u) << s;
        values.push_back(s.substr(head.size(), s.size() - head.size() - 2));
    }
    return values;
}

// showRez values by code ("SH", "SH2", ...), in the order the statements came.
std::vector<std::pair<std::string, std::string>> survivorValues(const RequestResult& r) {
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = kFigureIds.size(); i < r.statements.size(); ++i) {
        const std::string& s = r.statements[i];
        const std::size_t quote = s.find('"', 9);
        values.emplace_back(s.substr(9, quote - 9), s.substr(quote + 2, s.size() - quote - 4));
    }
    return values;
}

// ---- Simulated requests -----------------------------------------------------------------------

struct RequestCase {
    const char* name;
    const char* query;
    std::int32_t runs;
    std::vector<std::string> values;               // steps win loos draw scrap_t scrap_k scrap_koll
                                                   // att_lose_t att_lose_k def_lose_t def_lose_k
                                                   // att_lose_all def_lose_all
    std::map<std::string, std::string> survivors;  // every other showRez passes 0
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class Requests : public Handler, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Requests, FiguresAndStatements) {
    const RequestCase& c = GetParam();
    const RequestResult r = handle(c.query, c.runs);
    ASSERT_EQ(r.kind, RequestKind::Simulated);
    ASSERT_EQ(r.statements.size(), 59u);
    EXPECT_EQ(elementValues(r), c.values);

    std::vector<std::pair<std::string, std::string>> expected;
    for (int t = 1; t <= kTypeCount; ++t) {
        for (const std::string& code : {std::string(unitCode[t]), std::string(unitCode[t]) + "2"}) {
            const auto it = c.survivors.find(code);
            expected.emplace_back(code, it == c.survivors.end() ? "0" : it->second);
        }
    }
    EXPECT_EQ(survivorValues(r), expected);
    EXPECT_EQ(r.tally.runs, c.runs);
}

// The lasers (LP, attack 3000) fire first and destroy a ship of these kinds with every shot,
// without a draw, so these battles end the same way for every seed.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Battles, Requests,
    ::testing::Values(
        //          name                                 query                                      runs
        RequestCase{"NoUnits",                           "&sim=1",                                  1,
                    {"10", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {}},
        RequestCase{"AttackerOnly",                      "&sim=1&SH=5&I=2",                         1,
                    {"1", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {{"SH", "5"}, {"I", "2"}}},
        RequestCase{"DefenderOnly",                      "&sim=1&RB2=3&ED2=2",                      1,
                    {"1", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {{"RB2", "3"}, {"ED2", "2"}}},
        RequestCase{"AttackerKeysOfDefenceTypesIgnored", "&sim=1&ED=5&RB=3&IKL=1&UFL=1&GRO=1&FP=1&LP=1&MK=1&BK=1", 1,
                    {"10", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {}},
        RequestCase{"Losses100000Each",                  "&sim=1&SH=50&LP2=100",                    1,
                    {"1", "0", "100", "0", "30000", "30000", "4", "100000", "100000", "0", "0", "200000", "0"}, {{"LP2", "100"}}},
        RequestCase{"Debris120000FromFirstResource",     "&sim=1&SH=200&RZ=-400&LP2=200",           1,
                    {"1", "0", "100", "0", "120000", "0", "7", "400000", "0", "0", "0", "400000", "0"}, {{"LP2", "200"}}},
        RequestCase{"Debris120000FromBoth",              "&sim=1&SH=50&I=50&LP2=100",               1,
                    {"1", "0", "100", "0", "75000", "45000", "6", "250000", "150000", "0", "0", "400000", "0"}, {{"LP2", "100"}}},
        RequestCase{"LossBeyond32Bits",                  "&sim=1&KLS=1000&attack2=10000&LP2=1000",  1,
                    {"1", "0", "100", "0", "1500000000", "1200000000", "135000", "5000000000", "4000000000", "0", "0", "9000000000", "0"}, {{"LP2", "1000"}}},
        RequestCase{"NegativeCountInLossesOnly",         "&sim=1&SH=-5&I2=1",                       1,
                    {"1", "0", "100", "0", "-3000", "-3000", "0", "-10000", "-10000", "0", "0", "-20000", "0"}, {{"I2", "1"}}},
        // Losses come from each run's own survivors, not from a running total of them.
        RequestCase{"RunsAverageSurvivors",              "&sim=1&SH=5",                             4,
                    {"1", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {{"SH", "5"}}},
        RequestCase{"RunsAverageLosses",                 "&sim=1&SH=50&LP2=100",                    3,
                    {"1", "0", "100", "0", "30000", "30000", "4", "100000", "100000", "0", "0", "200000", "0"}, {{"LP2", "100"}}},
        RequestCase{"RunsAverageRounds",                 "&sim=1",                                  3,
                    {"10", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST_F(Handler, LoadsTheEngineInputs) {
    handle(
        "&sim=1&attack=1&br=2&shield=3&B=4&A=5&P=6&attack2=7&br2=8&shield2=9&B2=10&A2=11&P2=12"
        "&SH=3&KLS=-2&ED=4&RZ2=6&BK2=1");
    const Technology& a = battle.tech.attacker;
    const Technology& d = battle.tech.defender;
    EXPECT_EQ((std::vector{a.attack, a.hull, a.shield, a.drive1, a.drive2, a.drive3}),
              (std::vector{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ((std::vector{d.attack, d.hull, d.shield, d.drive1, d.drive2, d.drive3}),
              (std::vector{7, 8, 9, 10, 11, 12}));
    ShipCounts ships1{}, ships2{};
    ships1[1] = 3;
    ships1[13] = -2;  // the engine gets the count as sent and builds nothing from it
    ships2[9] = 6;
    ships2[23] = 1;
    EXPECT_EQ(battle.attackerCounts, ships1);
    EXPECT_EQ(battle.defenderCounts, ships2);
}

TEST_F(Handler, SecondRequestStartsFromZero) {
    handle("&sim=1&SH=50&LP2=100");
    const RequestResult second = handle("&sim=1&SH=5");
    EXPECT_EQ(elementValues(second), (std::vector<std::string>{"1", "100", "0", "0", "0", "0", "0",
                                                               "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(second.statements[13], "showRez(\"SH\",5);");
    EXPECT_EQ(second.statements[54], "showRez(\"LP2\",0);");
    EXPECT_EQ(second.tally.runs, 1);
}

TEST_F(Handler, CountsShotsAndDraws) {
    // 100 lasers fire at 50 shuttles: 50 shots destroy them, and the next one finds no target and
    // ends the battle. Each shot draws its target and nothing else (no hull left, no rapid fire
    // against shuttles).
    const RequestResult r = handle("&sim=1&SH=50&LP2=100");
    EXPECT_EQ(r.shots, 50u);
    EXPECT_EQ(r.draws, 50u);
    EXPECT_EQ(rng.draws(), 50u);
}

TEST_F(Handler, WholeFiguresCarryNoSeparator) {
    // Two runs of an undecided battle: two shuttles whose shots never get through each other's
    // shields fight ten rounds each time and both survive.
    const RequestResult r =
        handler.handle(std::string(kPage) + "&sim=1&SH=1&SH2=1&shield=10&shield2=10", ",", 2);
    EXPECT_EQ(r.statements[0], "document.getElementById(\"steps\").innerHTML=\"10\";");
    EXPECT_EQ(r.statements[13], "showRez(\"SH\",1);");
    EXPECT_EQ(r.statements[14], "showRez(\"SH2\",1);");
    EXPECT_EQ(r.figures.meanRounds, 10);
    EXPECT_EQ(r.figures.drawPercent, 100);
}

TEST_F(Handler, RejectsRunsBelowOne) {
    EXPECT_THROW(handle("&sim=1", 0), std::invalid_argument);
}

// ---- Navigations that are not requests, and refused requests ----------------------------------

// Engine inputs and survivors, to prove that a navigation left the engine alone.
struct EngineSnapshot {
    TechLevels tech;
    ShipCounts ships1, ships2, left1, left2;

    explicit EngineSnapshot(const Battle& b)
        : tech(b.tech),
          ships1(b.attackerCounts),
          ships2(b.defenderCounts),
          left1(b.survivors(1)),
          left2(b.survivors(2)) {}

    void expectSame(const Battle& b) const {
        EXPECT_EQ(b.tech.attacker.attack, tech.attacker.attack);
        EXPECT_EQ(b.tech.defender.shield, tech.defender.shield);
        EXPECT_EQ(b.attackerCounts, ships1);
        EXPECT_EQ(b.defenderCounts, ships2);
        EXPECT_EQ(b.survivors(1), left1);
        EXPECT_EQ(b.survivors(2), left2);
    }
};

class LeftAlone : public Handler, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override { handle("&sim=1&SH=3&attack=2&shield2=4&I2=4"); }
};

TEST_P(LeftAlone, OnlyTheParameterListChanges) {
    const EngineSnapshot before(battle);
    const std::uint64_t drawsBefore = rng.draws();

    const RequestResult r = handler.handle(GetParam(), ".");
    EXPECT_EQ(r.kind, RequestKind::NotARequest);
    EXPECT_TRUE(r.statements.empty());
    EXPECT_TRUE(r.refusal.empty());
    EXPECT_EQ(handler.paramList().entries(), splitParams(GetParam(), "&"));
    before.expectSame(battle);
    EXPECT_EQ(rng.draws(), drawsBefore);
}

INSTANTIATE_TEST_SUITE_P(Navigations, LeftAlone,
                         ::testing::Values("", "http://h/p?lang=ru&SH=5&attack=9",
                                           "http://h/p?lang=ru&sim=&SH=5",
                                           "http://h/p?lang=ru&sim=01&SH=5",
                                           "http://h/p?sim=1&SH=5",  // first item after "?"
                                           "http://h/p?lang=ru&sim=2&SH=5",
                                           "http://h/p?lang=ru&sim=%31&SH=5"));

class Refused : public LeftAlone {};

TEST_P(Refused, BeforeAnythingIsBuilt) {
    const EngineSnapshot before(battle);
    const std::uint64_t drawsBefore = rng.draws();

    const RequestResult r = handler.handle(GetParam(), ".");
    EXPECT_EQ(r.kind, RequestKind::Refused);
    EXPECT_TRUE(r.statements.empty());
    EXPECT_NE(r.refusal.find("не больше 50000000"), std::string::npos) << r.refusal;
    EXPECT_EQ(handler.paramList().entries(), splitParams(GetParam(), "&"));
    before.expectSame(battle);
    EXPECT_EQ(rng.draws(), drawsBefore);
}

INSTANTIATE_TEST_SUITE_P(Enormous, Refused,
                         ::testing::Values("http://h/p?lang=ru&sim=1&I=50000000&I2=1&attack=9",
                                           "http://h/p?lang=ru&sim=1&LP2=50000001",
                                           "http://h/p?lang=ru&sim=1&SH=2147483647&TR=2147483647"));

}  // namespace
}  // namespace tavrel
