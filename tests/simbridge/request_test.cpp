#include "simbridge/request.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simbridge/digit_groups.h"
#include "simbridge/page_query.h"

namespace tavrel {
namespace {

constexpr const char* kPage = "http://sim.example/offline/sim.html?lang=ru";
constexpr std::uint64_t kSeed = 20260101;

// The request that the page's query asks for, read and fought as the window and the command line
// do it.
FoughtRequest fight(const std::string& query, std::int32_t runs = 1,
                    const std::string& separator = ".", unsigned threads = 0) {
    const RequestReading reading = readRequest(std::string(kPage) + query);
    EXPECT_EQ(reading.kind, RequestKind::Accepted) << query;
    RequestOrder order;
    order.setup = reading.setup;
    order.runs = runs;
    order.threads = threads;
    order.seed = kSeed;
    order.decimalSeparator = separator;
    return fightRequest(order);
}

// The printed values of the 13 element statements.
std::vector<std::string> elementValues(const FoughtRequest& r) {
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
std::vector<std::pair<std::string, std::string>> survivorValues(const FoughtRequest& r) {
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
    // Also becomes the last part of the test's name, where gtest takes only letters, digits and
    // underscores, so it must be unique and free of spaces.
    const char* name;
    const char* query;
    std::int32_t runs;
    // Debris works out as 30 percent of each lost resource. In Losses100000Each the 50 SH cost
    // 2000 T and 2000 K apiece, so 100000 of each is lost and 30000 of each is scrap. A count of
    // -5 SH with no survivors gives -10000 of each.
    std::vector<std::string> values;               // steps win loos draw scrap_t scrap_k scrap_koll
                                                   // att_lose_t att_lose_k def_lose_t def_lose_k
                                                   // att_lose_all def_lose_all
    std::map<std::string, std::string> survivors;  // every other showRez passes 0
};

// gtest finds this by the argument's namespace and prints the name in failure messages instead of
// the raw bytes of the case.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class Requests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(Requests, FiguresAndStatements) {
    const RequestCase& c = GetParam();
    const FoughtRequest r = fight(c.query, c.runs);
    ASSERT_FALSE(r.stopped);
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
        RequestCase{"Debris120000FromBoth",              "&sim=1&SH=50&I=50&LP2=100",               1,
                    {"1", "0", "100", "0", "75000", "45000", "6", "250000", "150000", "0", "0", "400000", "0"}, {{"LP2", "100"}}},
        RequestCase{"LossBeyond32Bits",                  "&sim=1&KLS=1000&attack2=10000&LP2=1000",  1,
                    {"1", "0", "100", "0", "1500000000", "1200000000", "135000", "5000000000", "4000000000", "0", "0", "9000000000", "0"}, {{"LP2", "1000"}}},
        // Losses come from each run's own survivors, not from a running total of them.
        RequestCase{"RunsAverageSurvivors",              "&sim=1&SH=5",                             4,
                    {"1", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {{"SH", "5"}}},
        RequestCase{"RunsAverageLosses",                 "&sim=1&SH=50&LP2=100",                    3,
                    {"1", "0", "100", "0", "30000", "30000", "4", "100000", "100000", "0", "0", "200000", "0"}, {{"LP2", "100"}}},
        RequestCase{"RunsAverageRounds",                 "&sim=1",                                  3,
                    {"10", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// A request with a negative count is refused (below), but the figures of a set-up made some other
// way count such units as they are: only in the losses, since the engine builds none of them.
class FiguresOfNegativeCounts : public ::testing::TestWithParam<RequestCase> {};

TEST_P(FiguresOfNegativeCounts, ComeFromTheSetupAsItIs) {
    const RequestCase& c = GetParam();
    RequestOrder order;
    order.setup = setupFromAddress(std::string(kPage) + c.query);
    order.runs = c.runs;
    order.seed = kSeed;
    const FoughtRequest r = fightRequest(order);
    ASSERT_EQ(r.statements.size(), 59u);
    EXPECT_EQ(elementValues(r), c.values);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Battles, FiguresOfNegativeCounts,
    ::testing::Values(
        //          name                                 query                                      runs
        RequestCase{"Debris120000FromFirstResource",     "&sim=1&SH=200&RZ=-400&LP2=200",           1,
                    {"1", "0", "100", "0", "120000", "0", "7", "400000", "0", "0", "0", "400000", "0"}, {{"LP2", "200"}}},
        RequestCase{"NegativeCountInLossesOnly",         "&sim=1&SH=-5&I2=1",                       1,
                    {"1", "0", "100", "0", "-3000", "-3000", "0", "-10000", "-10000", "0", "0", "-20000", "0"}, {{"I2", "1"}}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(ReadRequest, CarriesTheSetupAsSent) {
    BattleSetup sent;
    sent.tech.attacker = Technology{1, 2, 3, 4, 5, 6};
    sent.tech.defender = Technology{7, 8, 9, 10, 11, 12};
    sent.attackerCounts[1] = 3;
    sent.attackerCounts[13] = 2;
    sent.defenderCounts[9] = 6;
    sent.defenderCounts[23] = 1;
    // The attacker's defences are no key of the page, whatever the address says.
    const RequestReading r =
        readRequest(std::string(kPage) + "&sim=1&" + setupQuery(sent) + "&ED=4");
    ASSERT_EQ(r.kind, RequestKind::Accepted);
    EXPECT_TRUE(r.refusal.empty());
    EXPECT_EQ(setupQuery(r.setup), setupQuery(sent));
    EXPECT_EQ(r.setup.attackerCounts[11], 0);
}

TEST(FightRequest, SecondRequestStartsFromZero) {
    fight("&sim=1&SH=50&LP2=100");
    const FoughtRequest second = fight("&sim=1&SH=5");
    EXPECT_EQ(elementValues(second), (std::vector<std::string>{"1", "100", "0", "0", "0", "0", "0",
                                                               "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(second.statements[13], "showRez(\"SH\",5);");
    EXPECT_EQ(second.statements[54], "showRez(\"LP2\",0);");
    EXPECT_EQ(second.tally.runs, 1);
}

TEST(FightRequest, CountsShotsAndDraws) {
    // 100 lasers fire at 50 shuttles: 50 shots destroy them, and the next one finds no target and
    // ends the battle. Each shot draws its target and nothing else (no hull left, no rapid fire
    // against shuttles).
    const FoughtRequest r = fight("&sim=1&SH=50&LP2=100");
    EXPECT_EQ(r.shots, 50u);
    EXPECT_EQ(r.draws, 50u);
    EXPECT_EQ(r.threads, 1u);  // one battle needs no more
    const FoughtRequest three = fight("&sim=1&SH=50&LP2=100", 3, ".", 2);
    EXPECT_EQ(three.shots, 150u);
    EXPECT_EQ(three.draws, 150u);
    EXPECT_EQ(three.threads, 2u);
}

TEST(FightRequest, WholeFiguresCarryNoSeparator) {
    // Two runs of an undecided battle: two shuttles whose shots never get through each other's
    // shields fight ten rounds each time and both survive.
    const FoughtRequest r = fight("&sim=1&SH=1&SH2=1&shield=10&shield2=10", 2, ",");
    EXPECT_EQ(r.statements[0], "document.getElementById(\"steps\").innerHTML=\"10\";");
    EXPECT_EQ(r.statements[13], "showRez(\"SH\",1);");
    EXPECT_EQ(r.statements[14], "showRez(\"SH2\",1);");
    EXPECT_EQ(r.figures.meanRounds, 10);
    EXPECT_EQ(r.figures.drawPercent, 100);
}

TEST(FightRequest, RejectsRunsBelowOne) {
    RequestOrder order;
    order.runs = 0;
    EXPECT_THROW(fightRequest(order), std::invalid_argument);
    // Statistics name battles from the first of the batch.
    order.runs = 1;
    order.firstBattle = 5;
    EXPECT_THROW(fightRequest(order), std::invalid_argument);
}

// What the window shows: the figures, their statements and the statistics of the same battles,
// the same for every number of threads.
TEST(FightRequest, EverythingFromTheSameBattlesWhateverTheThreads) {
    const std::string query = "&sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const FoughtRequest one = fight(query, 150, ".", 1);
    ASSERT_TRUE(one.statistics);
    EXPECT_EQ(one.statistics->battles, 150);
    EXPECT_EQ(one.statistics->seed, kSeed);
    EXPECT_EQ(one.seed, kSeed);
    EXPECT_EQ(one.statistics->attackerWins.count, one.tally.attackerWins);
    EXPECT_EQ(one.statistics->draws.count, one.tally.draws);
    EXPECT_GT(one.statistics->losses[0].both.sd, 0);
    for (const unsigned threads : {3u, 8u}) {
        const FoughtRequest many = fight(query, 150, ".", threads);
        EXPECT_EQ(many.threads, threads);
        EXPECT_EQ(many.statements, one.statements) << threads;
        EXPECT_EQ(many.draws, one.draws) << threads;
        EXPECT_EQ(many.statistics->losses[0].both.p95, one.statistics->losses[0].both.p95);
        EXPECT_EQ(many.statistics->attackerLosses.counts, one.statistics->attackerLosses.counts);
        EXPECT_EQ(many.statistics->named.median, one.statistics->named.median);
    }
}

// Battle K fought alone ends as it did among the others: its statements are those of a request
// of that one battle, and the batch's statistics name it by its loss.
TEST(FightRequest, OneBattleOfTheBatchAlone) {
    const RequestReading reading = readRequest("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    RequestOrder batch;
    batch.setup = reading.setup;
    batch.runs = 300;
    batch.seed = 21;
    const FoughtRequest all = fightRequest(batch);
    ASSERT_TRUE(all.statistics);
    RequestOrder alone = batch;
    alone.runs = 1;
    alone.keepStatistics = false;
    for (const auto& [number, loss] :
         {std::pair{all.statistics->named.best, all.statistics->losses[0].both.min},
          std::pair{all.statistics->named.worst, all.statistics->losses[0].both.max}}) {
        alone.firstBattle = number - 1;
        const FoughtRequest one = fightRequest(alone);
        EXPECT_EQ(static_cast<double>(one.figures.attackerLossTotal), loss) << number;
        EXPECT_FALSE(one.statistics);
        EXPECT_EQ(one.tally.runs, 1);
    }
    EXPECT_LT(all.statistics->losses[0].both.min, all.statistics->losses[0].both.max);
}

TEST(FightRequest, StopEndsItWithNothingToShow) {
    RequestOrder order;
    order.setup = readRequest("sim=1&I=3000&SH=300&I2=3000&LP2=30").setup;
    order.runs = 1000;
    order.threads = 2;
    BatchControl control;
    control.stop = true;
    const FoughtRequest r = fightRequest(order, &control);
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.tally.runs, 1000);
    EXPECT_TRUE(r.statements.empty());
    EXPECT_FALSE(r.statistics);
}

// ---- Navigations that are not requests, and refused requests ----------------------------------

// Reading keeps nothing, so a navigation that is no request can leave nothing changed: it carries
// no set-up, no refusal and nothing to fight.
class NotARequest : public ::testing::TestWithParam<const char*> {};

TEST_P(NotARequest, CarriesNothing) {
    const RequestReading r = readRequest(GetParam());
    EXPECT_EQ(r.kind, RequestKind::NotARequest);
    EXPECT_TRUE(r.refusal.empty());
    EXPECT_EQ(setupQuery(r.setup), "");
}

INSTANTIATE_TEST_SUITE_P(Navigations, NotARequest,
                         ::testing::Values("", "http://h/p?lang=ru&SH=5&attack=9",
                                           "http://h/p?lang=ru&sim=&SH=5",
                                           "http://h/p?lang=ru&sim=01&SH=5",
                                           "http://h/p?sim=1&SH=5",  // first item after "?"
                                           "http://h/p?lang=ru&sim=2&SH=5",
                                           "http://h/p?lang=ru&sim=%31&SH=5"));

class Refused : public ::testing::TestWithParam<const char*> {};

TEST_P(Refused, BeforeAnythingIsFought) {
    const RequestReading r = readRequest(GetParam());
    EXPECT_EQ(r.kind, RequestKind::Refused);
    // Grouped for people, by no-break spaces.
    EXPECT_NE(r.refusal.find("не больше 50\u00A0000\u00A0000."), std::string::npos) << r.refusal;
    EXPECT_EQ(r.refusal, sizeRefusal(r.setup));
}

// The counts of both sides are added: 50000000 + 1 is one over the limit. In the last case the sum
// is 4294967294, which signed 32-bit arithmetic would wrap to -2 and so take for a small fleet.
INSTANTIATE_TEST_SUITE_P(Enormous, Refused,
                         ::testing::Values("http://h/p?lang=ru&sim=1&I=50000000&I2=1&attack=9",
                                           "http://h/p?lang=ru&sim=1&LP2=50000001",
                                           "http://h/p?lang=ru&sim=1&SH=2147483647&TR=2147483647"));

// A negative count is refused before the size is looked at, with the fields that hold one; the
// set-up comes along as it was read.
struct NegativeCase {
    const char* name;
    const char* query;
    std::vector<std::string> named;  // what the message names
    std::vector<std::string> notNamed;
};

void PrintTo(const NegativeCase& c, std::ostream* os) {
    *os << c.name;
}

class NegativeCount : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(NegativeCount, IsRefusedNamingItsFields) {
    const NegativeCase& c = GetParam();
    const RequestReading r = readRequest(std::string(kPage) + c.query);
    ASSERT_EQ(r.kind, RequestKind::Refused) << c.query;
    EXPECT_EQ(r.refusal, negativeCountRefusal(r.setup));
    EXPECT_NE(r.refusal.find("не может быть отрицательным"), std::string::npos) << r.refusal;
    for (const std::string& text : c.named)
        EXPECT_NE(r.refusal.find(text), std::string::npos) << text << " in " << r.refusal;
    for (const std::string& text : c.notNamed)
        EXPECT_EQ(r.refusal.find(text), std::string::npos) << text << " in " << r.refusal;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Counts, NegativeCount,
    ::testing::Values(
        NegativeCase{"Attacker",            "&sim=1&SHT=-50&I2=3",               {"Штурмовик (SHT) = -50 у атакующего", "Исправьте это поле "}, {"I2"}},
        NegativeCase{"Defender",            "&sim=1&I=5&RB2=-1",                 {"RB2 = -1 у защитника"}, {"I ="}},
        NegativeCase{"Lowest",              "&sim=1&LP2=-2147483648",            {"LP2 = -2\u00A0147\u00A0483\u00A0648"}, {}},
        NegativeCase{"BothAndEnormous",     "&sim=1&SH=-1&I2=60000000&MK2=-3",   {"Шатл (SH) = -1", "MK2 = -3", "Исправьте эти поля "}, {"60000000"}},
        NegativeCase{"LastValueCounts",     "&sim=1&KLS=5&KLS=-5",               {"(KLS) = -5"}, {}},
        NegativeCase{"FirstFiveAndTheRest", "&sim=1&SH=-1&TR=-2&I=-3&SHT=-4&KORV=-5&FR=-6&PP=-7",
                     {"(SH) = -1", "(KORV) = -5", " и ещё 2."}, {"FR", "PP"}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// What cannot be a battle of the page's own is no refusal: a negative level, a negative count of a
// type the attacker cannot send, and a negative count that is no whole number (read as 0).
TEST(NegativeCount, OnlyOfUnitsTheBattleHas) {
    for (const char* query : {"&sim=1&attack=-3&br2=-1&I=5", "&sim=1&RB=-5&ED=-1&I=5",
                              "&sim=1&I=-2.5&SH2=-1e3&KLS=5"}) {
        const RequestReading r = readRequest(std::string(kPage) + query);
        EXPECT_EQ(r.kind, RequestKind::Accepted) << query << ": " << r.refusal;
    }
}

// ---- Refusing enormous requests ---------------------------------------------------------------

struct SizeCase {
    const char* name;
    std::vector<std::pair<int, std::int32_t>> side1, side2;  // (type, count)
    bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

BattleSetup setupOf(const std::vector<std::pair<int, std::int32_t>>& side1,
                    const std::vector<std::pair<int, std::int32_t>>& side2) {
    BattleSetup s;
    for (auto [t, n] : side1)
        s.attackerCounts[t] = n;
    for (auto [t, n] : side2)
        s.defenderCounts[t] = n;
    return s;
}

class SizeRefusal : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeRefusal, LimitsPositiveUnitsOfBothSides) {
    const BattleSetup s = setupOf(GetParam().side1, GetParam().side2);
    const std::string message = sizeRefusal(s);
    EXPECT_EQ(!message.empty(), GetParam().refused);
    if (GetParam().refused) {
        EXPECT_NE(message.find("в нём " + groupedInteger(unitTotal(s)) + " единиц"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("50\u00A0000\u00A0000"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SizeRefusal,
    ::testing::Values(
        SizeCase{"AtTheLimit", {{3, 30'000'000}}, {{16, 20'000'000}}, false},
        SizeCase{"OneAbove", {{3, 30'000'000}}, {{16, 20'000'001}}, true},
        SizeCase{"DefenceAlone", {}, {{21, 50'000'001}}, true},
        SizeCase{"WouldOverflow32Bits", {{1, 2147483647}, {3, 2147483647}}, {}, true},
        SizeCase{"NegativeCountsBuildNothing", {{1, -2147483647 - 1}}, {{3, 50'000'000}}, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace tavrel
