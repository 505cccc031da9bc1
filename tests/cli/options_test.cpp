#include "cli/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrel::cli {
namespace {

// Rows hold owning strings while parseOptions is given views, so this bridges the two. The list
// starts with the first real argument: a program name in front would count as an address.
std::variant<Options, UsageError> parse(const std::vector<std::string>& args) {
    // The views borrow the characters of args. That holds here because the strings belong to the
    // test parameter, which outlives the test body; a temporary list would leave any view kept
    // from the result dangling.
    const std::vector<std::string_view> views(args.begin(), args.end());
    return parseOptions(views);
}

struct GoodCase {
    // Also becomes the suffix of the generated test name, so it has to be unique within the table
    // and made of letters, digits or underscores.
    const char* name;
    std::vector<std::string> args;
    // Rows without --runs expect 1. The accepted top is 2147483647, the int32_t maximum; ParseBad
    // holds its neighbour 2147483648.
    std::int32_t runs;
    std::optional<unsigned> threads;
    // Empty means no --seed was given, which differs from a seed of 0: the Separate row expects a
    // present 0. The Joined row uses the largest 64-bit value, and one more is an error in
    // ParseBad.
    std::optional<std::uint64_t> seed;
    bool json, stats, help, version;
    // After "--" even "-sim=1" is taken as the address, whereas "-x" without it is an unknown
    // option. With --help or --version alone no address is required.
    std::string address;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoodCase. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ParseGood, ReadsEveryOption) {
    const GoodCase& c = GetParam();
    const auto parsed = parse(c.args);
    // Has to be an ASSERT: going on with a UsageError would make the std::get below throw. The
    // streamed std::get<UsageError> is evaluated only when the check fails, so it does not throw
    // on success.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& o = std::get<Options>(parsed);
    // EXPECT lets one run report every field that differs. Rows spell out all these fields, so
    // options left off the command line have their defaults checked too.
    EXPECT_EQ(o.runs, c.runs);
    EXPECT_EQ(o.threads, c.threads);
    EXPECT_EQ(o.seed, c.seed);
    EXPECT_EQ(o.json, c.json);
    EXPECT_EQ(o.stats, c.stats);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.version, c.version);
    EXPECT_EQ(o.address, c.address);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseGood,
    ::testing::Values(
        //       name             args                                                           runs   threads       seed                         json   stats  help   version address
        GoodCase{"AddressOnly",   {"sim=1&SH=5"},                                                 1,     {},           {},                          false, false, false, false, "sim=1&SH=5"},
        GoodCase{"Separate",      {"--runs", "20", "--threads", "3", "--seed", "0", "q"},          20,    3u,           0u,                          false, false, false, false, "q"},
        GoodCase{"Joined",        {"--runs=7", "--threads=1", "--seed=18446744073709551615", "q"}, 7,     1u,           18446744073709551615ull,     false, false, false, false, "q"},
        GoodCase{"Switches",      {"--json", "q", "--stats"},                                     1,     {},           {},                          true,  true,  false, false, "q"},
        GoodCase{"LastRunsWins",  {"--runs", "2", "--runs", "9", "q"},                            9,     {},           {},                          false, false, false, false, "q"},
        GoodCase{"HelpAlone",     {"--help"},                                                     1,     {},           {},                          false, false, true,  false,   ""},
        GoodCase{"VersionAlone",  {"--version"},                                                  1,     {},           {},                          false, false, false, true,  ""},
        GoodCase{"VersionAndMore",{"--version", "--json", "q"},                                   1,     {},           {},                          true,  false, false, true,  "q"},
        GoodCase{"AfterDashDash", {"--", "-sim=1"},                                               1,     {},           {},                          false, false, false, false, "-sim=1"},
        GoodCase{"MaxRuns",       {"--runs", "2147483647", "q"},                                  2147483647, {},      {},                          false, false, false, false, "q"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// --battle picks one battle of a seeded batch: with or without --runs, as long as it is one of
// them.
struct BattleCase {
    const char* name;
    // Each row carries --seed, since --battle without it is rejected. LastOfRuns puts --battle
    // before --runs and --seed, so the checks between options must not depend on their order.
    std::vector<std::string> args;
    // Counted from 1. With --runs 9, battle 9 is the last one accepted, while ParseBad has 5 of 4
    // refused. Without --runs the default of 1 sets no limit, so 2147483647 passes.
    std::int32_t battle;
};

class ParseBattle : public ::testing::TestWithParam<BattleCase> {};

TEST_P(ParseBattle, KeepsTheNumber) {
    const auto parsed = parse(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    EXPECT_EQ(std::get<Options>(parsed).battle, GetParam().battle);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseBattle,
    ::testing::Values(
        BattleCase{"WithoutRuns", {"--seed", "4", "--battle", "2147483647", "q"},       2147483647},
        BattleCase{"LastOfRuns",  {"--battle=9", "--runs", "9", "--seed=4", "q"},       9},
        BattleCase{"First",       {"--seed", "0", "--battle", "1", "--json", "q"},      1},
        BattleCase{"Report",      {"--report", "--seed", "0", "--battle", "3", "q"},    3}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// --until, --max-runs, --sweep and --grid, read; the ranges' own rules are the analysis
// library's tests.
TEST(ParseAnalyses, PrecisionSweepAndGrid) {
    const auto until = parse({"--until", "0.1", "--max-runs=5000", "q"});
    ASSERT_TRUE(std::holds_alternative<Options>(until)) << std::get<UsageError>(until).message;
    EXPECT_EQ(std::get<Options>(until).until, 0.1);
    EXPECT_EQ(std::get<Options>(until).maxRuns, 5000);
    EXPECT_EQ(std::get<Options>(parse({"--until=10", "q"})).until, 10.0);

    const auto sweep = parse({"--sweep", "rr=0:50:10", "--runs", "20", "q"});
    ASSERT_TRUE(std::holds_alternative<Options>(sweep)) << std::get<UsageError>(sweep).message;
    const Options& s = std::get<Options>(sweep);
    ASSERT_TRUE(s.sweep);
    EXPECT_EQ(s.sweep->key.name, "RR");
    EXPECT_EQ(s.sweep->values().size(), 6u);
    EXPECT_TRUE(s.runsGiven);
    EXPECT_FALSE(std::get<Options>(parse({"--sweep", "rr=0:50:10", "q"})).runsGiven);

    const auto grid = parse({"--grid=attack2=1:3,shield2=2:4", "--until", "2", "q"});
    ASSERT_TRUE(std::holds_alternative<Options>(grid)) << std::get<UsageError>(grid).message;
    ASSERT_TRUE(std::get<Options>(grid).grid);
    EXPECT_EQ((*std::get<Options>(grid).grid)[1].key.name, "shield2");
}

struct BadCase {
    const char* name;
    // Keep the fault under test the only one where possible: BattleZero supplies a seed and an
    // address, so that neither of those being absent can be reported instead of the bad number.
    std::vector<std::string> args;
    const char* mentions;  // a piece of the message that names the fault
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ParseBad, SaysWhatIsWrong) {
    const auto parsed = parse(GetParam().args);
    // Stops the test when a bad command line was accepted, before std::get<UsageError> could
    // throw.
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    // A substring search, so wording around the fragment may change freely. "--runs" only requires
    // the option to be named, while "'5x'" requires the rejected value in quotes. An empty
    // fragment would match any message.
    EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().mentions), std::string::npos)
        << std::get<UsageError>(parsed).message;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseBad,
    ::testing::Values(
        BadCase{"Nothing",          {},                                  "no ADDRESS"},
        BadCase{"OptionsOnly",      {"--runs", "3"},                     "no ADDRESS"},
        BadCase{"TwoAddresses",     {"a", "b"},                          "more than one ADDRESS"},
        BadCase{"Unknown",          {"--run", "3", "q"},                 "unknown option --run"},
        BadCase{"ShortUnknown",     {"-x", "q"},                         "unknown option -x"},
        BadCase{"MissingValue",     {"q", "--runs"},                     "--runs needs a value"},
        BadCase{"RunsZero",         {"--runs", "0", "q"},                "--runs"},
        BadCase{"RunsNegative",     {"--runs", "-4", "q"},               "--runs"},
        BadCase{"RunsTooBig",       {"--runs", "2147483648", "q"},       "--runs"},
        BadCase{"RunsNotANumber",   {"--runs", "ten", "q"},              "'ten'"},
        BadCase{"RunsTrailing",     {"--runs=5x", "q"},                  "'5x'"},
        BadCase{"RunsHex",          {"--runs", "0x10", "q"},             "'0x10'"},
        BadCase{"RunsEmpty",        {"--runs=", "q"},                    "--runs"},
        BadCase{"ThreadsZero",      {"--threads", "0", "q"},             "--threads"},
        BadCase{"ThreadsTooMany",   {"--threads", "1025", "q"},          "--threads"},
        BadCase{"SeedTooBig",       {"--seed", "18446744073709551616", "q"}, "--seed"},
        BadCase{"SeedSigned",       {"--seed", "+1", "q"},               "--seed"},
        BadCase{"SwitchWithValue",  {"--json=1", "q"},                   "--json takes no value"},
        BadCase{"VersionWithValue", {"--version=2"},                     "--version takes no value"},
        BadCase{"BattleZero",       {"--seed", "1", "--battle", "0", "q"}, "--battle wants"},
        BadCase{"BattleTooBig",     {"--seed", "1", "--battle", "2147483648", "q"}, "--battle wants"},
        BadCase{"BattleWithoutSeed",{"--battle", "3", "q"},               "--battle needs --seed"},
        BadCase{"ReportWithoutBattle", {"--seed", "1", "--report", "q"},   "--report needs --battle"},
        BadCase{"ReportWithValue",  {"--seed", "1", "--battle", "2", "--report=1", "q"}, "--report takes no value"},
        BadCase{"BattlePastRuns",   {"--seed", "1", "--runs", "4", "--battle", "5", "q"}, "not one of the --runs 4"},
        BadCase{"UntilBelowRange",  {"--until", "0.09", "q"},            "--until wants a precision from 0.1 to 10"},
        BadCase{"UntilAboveRange",  {"--until=10.5", "q"},               "not '10.5'"},
        BadCase{"UntilExponent",    {"--until", "1e0", "q"},             "not '1e0'"},
        BadCase{"UntilTrailingDot", {"--until", "1.", "q"},              "not '1.'"},
        BadCase{"UntilSigned",      {"--until", "+1", "q"},              "not '+1'"},
        BadCase{"UntilAndRuns",     {"--until", "1", "--runs", "5", "q"}, "--runs or --until"},
        BadCase{"MaxRunsAlone",     {"--max-runs", "5", "q"},            "--max-runs needs --until"},
        BadCase{"MaxRunsZero",      {"--until", "1", "--max-runs", "0", "q"}, "--max-runs wants"},
        BadCase{"UntilOneBattle",   {"--seed", "1", "--battle", "2", "--until", "1", "q"}, "--battle is one battle"},
        BadCase{"SweepAndGrid",     {"--sweep", "I=1:2:1", "--grid", "attack=1:2,shield=1:2", "q"}, "one at a time"},
        BadCase{"SweepOneBattle",   {"--seed", "1", "--battle", "2", "--sweep", "I=1:2:1", "q"}, "--battle is one battle"},
        BadCase{"SweepBadRange",    {"--sweep", "I=9:1:1", "q"},         "--sweep: FROM 9 is above TO 1"},
        BadCase{"ByTypeWithValue",  {"--by-type=1", "--json", "q"},      "--by-type takes no value"},
        BadCase{"ByTypeAlone",      {"--by-type", "q"},                  "--by-type needs --json or --report"},
        BadCase{"GridBadRange",     {"--grid=attack=1:2", "q"},          "--grid: wants KEY1=FROM:TO,KEY2=FROM:TO"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// ---- The planner's question ----------------------------------------------------------------

struct PlanCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<double> winPercent;
    std::optional<PlanObjective> objective;
    std::vector<PlanUnit> units;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsePlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ParsePlan, ReadsTheQuestion) {
    const auto parsed = parse(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    const Options& o = std::get<Options>(parsed);
    EXPECT_TRUE(o.plan);
    EXPECT_EQ(o.planChoices.winPercent, GetParam().winPercent);
    EXPECT_EQ(o.planChoices.objective, GetParam().objective);
    ASSERT_EQ(o.planChoices.units.size(), GetParam().units.size());
    for (std::size_t i = 0; i < GetParam().units.size(); ++i) {
        EXPECT_EQ(o.planChoices.units[i].type, GetParam().units[i].type) << i;
        EXPECT_EQ(o.planChoices.units[i].least, GetParam().units[i].least) << i;
        EXPECT_EQ(o.planChoices.units[i].most, GetParam().units[i].most) << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParsePlan,
    ::testing::Values(
        PlanCase{"Maxima",      {"--plan", "--use", "I=50,KORV=3:9", "q"}, {}, {}, {{3, 0, 50}, {5, 3, 9}}},
        PlanCase{"CodeAlone",   {"--plan", "--use=korv", "q"},             {}, {}, {{5, 0, kNoMost}}},
        PlanCase{"UseTwice",    {"--use", "I=5", "--plan", "--use", "FR=0", "q"}, {}, {}, {{3, 0, 5}, {6, 0, 0}}},
        PlanCase{"EveryChoice", {"--plan", "--win", "99.5", "--minimize=loss", "--use", "sh=1:1", "--seed", "3", "--json", "q"},
                 99.5, PlanObjective::Loss, {{1, 1, 1}}},
        PlanCase{"Cost",        {"--plan", "--minimize", "cost", "--win=0.5", "--use", "ARM=2000000000", "q"},
                 0.5, PlanObjective::Cost, {{15, 0, 2000000000}}}),
    [](const auto& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(
    PlanCommandLines, ParseBad,
    ::testing::Values(
        BadCase{"PlanWithoutUse",   {"--plan", "q"},                                "no unit type given"},
        BadCase{"UseWithoutPlan",   {"--use", "I=5", "q"},                          "give --plan"},
        BadCase{"WinWithoutPlan",   {"--win", "90", "q"},                           "give --plan"},
        BadCase{"PlanWithRuns",     {"--plan", "--use", "I=5", "--runs", "9", "q"}, "do not go with it"},
        BadCase{"PlanWithBattle",   {"--plan", "--use", "I=5", "--seed", "1", "--battle", "2", "q"}, "do not go with it"},
        BadCase{"PlanTakesNoValue", {"--plan=1", "--use", "I=5", "q"},              "--plan takes no value"},
        BadCase{"UnknownCode",      {"--plan", "--use", "XYZ=5", "q"},              "'XYZ' is not a unit type the attacker may send"},
        BadCase{"EnergyDrone",      {"--plan", "--use", "ED=5", "q"},               "'ED' is not a unit type"},
        BadCase{"Defence",          {"--plan", "--use", "I=1,RB=5", "q"},           "'RB' is not a unit type"},
        BadCase{"LeastAboveMost",   {"--plan", "--use", "I=9:5", "q"},              "the least (9) is above the most (5)"},
        BadCase{"TypeTwice",        {"--plan", "--use", "I=5,i=6", "q"},            "gives I twice"},
        BadCase{"EmptyItem",        {"--plan", "--use", "I=5,,FR=1", "q"},          "separated by commas"},
        BadCase{"NoCount",          {"--plan", "--use", "I=", "q"},                 "CODE=MIN:MAX"},
        BadCase{"NegativeCount",    {"--plan", "--use", "I=-1", "q"},               "CODE=MIN:MAX"},
        BadCase{"CountTooBig",      {"--plan", "--use", "I=2147483648", "q"},       "CODE=MIN:MAX"},
        BadCase{"UseNeedsAValue",   {"q", "--plan", "--use"},                       "--use needs a value"},
        BadCase{"WinZero",          {"--plan", "--win", "0", "--use", "I=5", "q"},  "above 0 and below 100, not '0'"},
        BadCase{"WinHundred",       {"--plan", "--win", "100", "--use", "I=5", "q"}, "not '100'"},
        BadCase{"WinNegative",      {"--plan", "--win", "-5", "--use", "I=5", "q"}, "not '-5'"},
        BadCase{"WinNotANumber",    {"--plan", "--win", "nan", "--use", "I=5", "q"}, "not 'nan'"},
        BadCase{"WinTrailing",      {"--plan", "--win", "95%", "--use", "I=5", "q"}, "not '95%'"},
        BadCase{"MinimizeOther",    {"--plan", "--minimize", "time", "--use", "I=5", "q"}, "cost or loss, not 'time'"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(PlanQuestion, TheSetUpOfTheAddressAndTheRoomLeft) {
    PlanChoices choices;
    choices.units = {{3, 0, kNoMost}, {5, 2, 10}, {6, 0, kNoMost}};
    const PlanReading reading = planQuestion(choices, "sim=1&KORV=500&attack2=3&RB2=1000", 9, 2);
    EXPECT_FALSE(reading.problem);
    const PlanQuestion& q = reading.question;
    // The attacker's counts of the address are not the question's.
    EXPECT_EQ(q.setup.attackerCounts, ShipCounts{});
    EXPECT_EQ(q.setup.defenderCounts[16], 1000);
    EXPECT_EQ(q.setup.tech.defender.attack, 3);
    EXPECT_EQ(q.winPercent, 95);
    EXPECT_EQ(q.objective, PlanObjective::Cost);
    EXPECT_EQ(q.seed, 9u);
    EXPECT_EQ(q.threads, 2u);
    // The types without a maximum share what the limit leaves.
    ASSERT_EQ(q.units.size(), 3u);
    EXPECT_EQ(q.units[0].most, (kMaxRequestUnits - 1000 - 10) / 2);
    EXPECT_EQ(q.units[1].most, 10);
    EXPECT_EQ(q.units[2].most, q.units[0].most);

    // No room left at all: over the limit.
    const PlanReading full = planQuestion(choices, "RB2=49999995", 9, 2);
    EXPECT_EQ(full.problem.fault, PlanFault::OverUnitLimit);
    EXPECT_NE(problemText(full.problem).find("50000005 units"), std::string::npos)
        << problemText(full.problem);
}

}  // namespace
}  // namespace tavrel::cli
