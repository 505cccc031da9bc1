// Runs the built tavrel-battle and checks what a script sees: exit status, stdout and stderr.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/catalogue.h"
#include "planner/plan.h"
#include "simbridge/batch.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "simbridge/processors.h"
#include "simbridge/report.h"
#include "simbridge/statistics.h"
#include "tavrel/version.h"

namespace tavrel::cli {
namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A fresh file for one stream of one run: tests may run in parallel processes.
std::string freshFile(const char* stream) {
    std::string path = ::testing::TempDir() + "/tavrel-battle-" + stream + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0)
        close(fd);
    return path;
}

// Runs the program with args; launcher, when given, is the command that starts it (taskset).
Outcome runProgram(const std::vector<std::string>& args,
                   const std::vector<std::string>& launcher = {}) {
    const std::string out = freshFile("out"), err = freshFile("err");
    std::string command;
    for (const std::string& word : launcher) {
        command += quoted(word);
        command += ' ';
    }
    command += quoted(TAVREL_BATTLE_EXE);
    // Appended piece by piece: GCC 12 reports a false overlap for "literal" + std::string.
    for (const std::string& a : args) {
        command += ' ';
        command += quoted(a);
    }
    command += " >" + quoted(out) + " 2>" + quoted(err);
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = slurp(out);
    o.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);)
        result.push_back(line);
    return result;
}

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* stderrMentions;  // empty: stderr must be empty
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, AndMessage) {
    const StatusCase& c = GetParam();
    const Outcome o = runProgram(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    if (*c.stderrMentions == '\0') {
        EXPECT_EQ(o.err, "");
    } else {
        EXPECT_NE(o.err.find(c.stderrMentions), std::string::npos) << o.err;
    }
    if (c.status != 0) {
        EXPECT_EQ(o.out, "");
    }
    if (c.status == 2) {
        EXPECT_NE(o.err.find("usage: tavrel-battle"), std::string::npos) << o.err;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ExitStatus,
    ::testing::Values(
        StatusCase{"Fought",           {"--seed", "1", "sim=1&SH=5&I2=3"},                   0, ""},
        StatusCase{"FullAddress",      {"--seed", "1", "http://h/sim.html?l=ru&sim=1&SH=5"}, 0, ""},
        StatusCase{"Help",             {"--help"},                                           0, ""},
        StatusCase{"Version",          {"--version"},                                        0, ""},
        StatusCase{"NoSim",            {"SH=5&I2=3"},                                        1, "not a simulation request"},
        StatusCase{"SimNotOne",        {"x=0&sim=01&SH=5"},                                  1, "not a simulation request"},
        StatusCase{"SimFirstAfterMark",{"http://h/p?sim=1&SH=5"},                            1, "not a simulation request"},
        StatusCase{"Enormous",         {"sim=1&I=50000000&I2=1"},                            1, "50\u00A0000\u00A0001"},
        StatusCase{"NegativeCount",    {"sim=1&SHT=-50&I2=3"},                               1, "(SHT) = -50 у атакующего"},
        StatusCase{"NoAddress",        {},                                                   2, "no ADDRESS"},
        StatusCase{"UnknownOption",    {"--fast", "sim=1"},                                  2, "unknown option --fast"},
        StatusCase{"BadRuns",          {"--runs", "many", "sim=1"},                          2, "'many'"},
        StatusCase{"BadThreads",       {"--threads", "0", "sim=1"},                          2, "--threads"},
        StatusCase{"BadSeed",          {"--seed", "-1", "sim=1"},                            2, "--seed"},
        StatusCase{"TwoAddresses",     {"sim=1", "sim=1&SH=1"},                              2, "more than one ADDRESS"},
        StatusCase{"SweepUnknownCode", {"--sweep", "XYZ=1:5:1", "sim=1&SH=5"},               2, "unknown unit code or level key 'XYZ'"},
        StatusCase{"SweepUnknownLevel",{"--sweep", "armour2=1:5:1", "sim=1&SH=5"},           2, "'armour2'"},
        StatusCase{"SweepFromAboveTo", {"--sweep", "I=10:5:1", "sim=1&SH=5"},                2, "FROM 10 is above TO 5"},
        StatusCase{"SweepStepZero",    {"--sweep", "I=0:5:0", "sim=1&SH=5"},                 2, "STEP of 0"},
        StatusCase{"SweepTooManyPoints",{"--sweep", "I=0:2010:10", "sim=1&SH=5"},            2, "202 points"},
        StatusCase{"GridUnknownKey",   {"--grid", "attack2=1:2,armour=1:2", "sim=1&SH=5"},   2, "'armour'"},
        StatusCase{"GridUnitCode",     {"--grid", "attack2=1:2,RB2=1:2", "sim=1&SH=5"},      2, "'RB2' is a unit code"},
        StatusCase{"GridFromAboveTo",  {"--grid", "attack2=3:2,shield2=1:2", "sim=1&SH=5"},  2, "FROM 3 is above TO 2"},
        StatusCase{"GridTooManyValues",{"--grid", "attack2=0:30,shield2=1:2", "sim=1&SH=5"}, 2, "31 values of attack2"},
        StatusCase{"UntilTooFine",     {"--until", "0.05", "sim=1&SH=5"},                    2, "from 0.1 to 10"},
        StatusCase{"UntilTooCoarse",   {"--until", "12", "sim=1&SH=5"},                      2, "from 0.1 to 10"},
        StatusCase{"UntilNotANumber",  {"--until", "half", "sim=1&SH=5"},                    2, "'half'"},
        StatusCase{"ByTypeAlone",      {"--by-type", "sim=1&SH=5"},                          2, "--by-type needs --json or --report"},
        StatusCase{"SweepTooLarge",    {"--sweep", "I2=0:60000000:30000000", "sim=1&SH=5"},  1, "60\u00A0000\u00A0005"},
        StatusCase{"PlanAnswered",     {"--plan", "--use", "I=30", "--seed", "1", "RB2=4&LP2=1"}, 0, ""},
        StatusCase{"PlanUnreachable",  {"--plan", "--use", "I=3", "--seed", "1", "LP2=9"},   0, ""},
        StatusCase{"PlanNoUse",        {"--plan", "RB2=1"},                                  2, "no unit type given"},
        StatusCase{"PlanDefence",      {"--plan", "--use", "LP=3", "RB2=1"},                 2, "'LP' is not a unit type the attacker may send"},
        StatusCase{"PlanLeastAboveMost",{"--plan", "--use", "I=4:3", "RB2=1"},               2, "the least (4) is above the most (3)"},
        StatusCase{"PlanChanceOutside",{"--plan", "--win", "100", "--use", "I=3", "RB2=1"},  2, "--win wants a chance"},
        StatusCase{"PlanOverTheLimit", {"--plan", "--use", "I=30000000,KORV=20000000", "RB2=2"}, 2, "50000002 units"},
        StatusCase{"PlanNoRoomLeft",   {"--plan", "--use", "I,KORV=3", "RB2=49999998"},      2, "50000001 units"},
        StatusCase{"PlanWithASweep",   {"--plan", "--use", "I=3", "--sweep", "I2=1:2:1", "RB2=1"}, 2, "no --until, --sweep, --grid or --by-type"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(Program, PrintsTheStatementsOfThePage) {
    const Outcome o = runProgram({"--seed", "5", "sim=1&SH=50&LP2=100"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto printed = lines(o.out);
    ASSERT_EQ(printed.size(), 59u);
    EXPECT_EQ(printed[0], "document.getElementById(\"steps\").innerHTML=\"1\";");
    EXPECT_EQ(printed[4], "document.getElementById(\"scrap_t\").innerHTML=\"30000\";");
    EXPECT_EQ(printed[6], "document.getElementById(\"scrap_koll\").innerHTML=\"4\";");
    EXPECT_EQ(printed[13], "showRez(\"SH\",0);");
    EXPECT_EQ(printed[54], "showRez(\"LP2\",100);");
    EXPECT_EQ(printed[58], "showRez(\"BK2\",0);");
}

TEST(Program, JsonHasEveryFigureAsANumber) {
    const std::vector<std::string> args{"--runs", "6", "--seed", "8",
                                        "sim=1&I=25&SH=4&I2=25&SH2=4"};
    std::vector<std::string> jsonArgs{"--json"};
    jsonArgs.insert(jsonArgs.end(), args.begin(), args.end());
    const Outcome o = runProgram(jsonArgs);
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(lines(o.out).size(), 1u);

    // The values the statements carry, in the same order as the JSON members.
    std::vector<std::string> statementValues;
    for (const std::string& line : lines(runProgram(args).out)) {
        const bool element = line.starts_with("document");
        const std::size_t from = element ? line.find("=\"") + 2 : line.find(',') + 1;
        const std::size_t to = element ? line.rfind('"') : line.rfind(')');
        statementValues.push_back(line.substr(from, to - from));
    }
    std::vector<std::string> jsonValues;

    std::vector<std::string> keys(kFigureIds.begin(), kFigureIds.end());
    for (int t = 1; t <= kTypeCount; ++t) {
        keys.emplace_back(unitCode[t]);
        keys.push_back(std::string(unitCode[t]) + "2");
    }
    std::size_t at = 0;
    auto take = [&](std::string_view text) {
        if (o.out.compare(at, text.size(), text) != 0)
            return false;
        at += text.size();
        return true;
    };
    auto digits = [&] {
        const std::size_t start = at;
        while (at < o.out.size() && o.out[at] >= '0' && o.out[at] <= '9')
            ++at;
        return at > start;
    };
    ASSERT_TRUE(take("{"));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(take((i ? ",\"" : "\"") + keys[i] + "\":"))
            << "at " << keys[i] << ": " << o.out;
        take("-");
        const std::size_t number = at;
        ASSERT_TRUE(digits()) << keys[i];
        EXPECT_FALSE(o.out[number] == '0' && at - number > 1) << keys[i];  // no leading zeros
        if (take(".")) {
            ASSERT_TRUE(digits()) << keys[i];
            EXPECT_NE(o.out[at - 1], '0') << keys[i];  // a fraction has no trailing zeros
        }
        const std::size_t sign = o.out[number - 1] == '-' ? number - 1 : number;
        jsonValues.push_back(o.out.substr(sign, at - sign));
    }
    // The statistics follow the page figures in the same object.
    EXPECT_TRUE(take(",\"battles\":6,\"seed\":8,")) << o.out.substr(at);
    EXPECT_TRUE(o.out.ends_with("}\n"));
    EXPECT_EQ(jsonValues, statementValues);
    // Six uneven battles average to fractions somewhere, so the decimal form is exercised.
    EXPECT_NE(o.out.find('.'), std::string::npos) << o.out;
}

TEST(Program, SameSeedSameOutputWhateverTheThreads) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const Outcome one = runProgram({"--runs", "97", "--threads", "1", "--seed", "11", address});
    ASSERT_EQ(one.status, 0) << one.err;
    for (const char* threads : {"4", "9"}) {
        const Outcome many =
            runProgram({"--runs", "97", "--threads", threads, "--seed", "11", address});
        EXPECT_EQ(many.out, one.out) << threads;
    }
    // The averages of 97 uneven battles carry decimals somewhere, or this proves little.
    EXPECT_NE(one.out.find('.'), std::string::npos) << one.out;
    EXPECT_NE(runProgram({"--runs", "97", "--seed", "12", address}).out, one.out);
}

// The number after "NAME": in the JSON text; NaN when the name is missing.
double member(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos)
        return std::nan("");
    return std::strtod(json.c_str() + at + name.size() + 3, nullptr);
}

TEST(Program, JsonStatisticsFitThePageFigures) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const Outcome o = runProgram({"--json", "--runs", "400", "--seed", "3", address});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string& j = o.out;
    EXPECT_EQ(member(j, "battles"), 400);
    // Each share lies inside its interval, and a real spread of outcomes gives real intervals.
    for (const std::string id : {"win", "loos", "draw"}) {
        EXPECT_LT(member(j, id + "_low"), member(j, id)) << id;
        EXPECT_GT(member(j, id + "_high"), member(j, id)) << id;
        EXPECT_LT(member(j, id + "_high") - member(j, id + "_low"), 15) << id;
    }
    // The page's losses are the rounded means of the statistics.
    for (const std::string id : {"att_lose_t", "att_lose_all", "def_lose_k"}) {
        EXPECT_NEAR(member(j, id + "_mean"), member(j, id), 0.5) << id;
        EXPECT_LE(member(j, id + "_min"), member(j, id + "_p5")) << id;
        EXPECT_LE(member(j, id + "_p5"), member(j, id + "_p50")) << id;
        EXPECT_LE(member(j, id + "_p50"), member(j, id + "_p95")) << id;
        EXPECT_LE(member(j, id + "_p95"), member(j, id + "_max")) << id;
        EXPECT_GT(member(j, id + "_sd"), 0) << id;
    }
    EXPECT_NEAR(member(j, "steps_mean"), member(j, "steps"), 0.05);
    EXPECT_NEAR(member(j, "scrap_t_mean"), member(j, "scrap_t"), 0.5);
    // The collectors that suffice in 95 % of the battles carry about the 95th debris percentile.
    EXPECT_NEAR(member(j, "scrap_koll_p95") * 20000, member(j, "scrap_all_p95"), 20000);
    // The attacker's loss histogram bins whole steps of the cost of its types (4000 each).
    EXPECT_EQ(member(j, "step"), 4000);
    EXPECT_EQ(std::fmod(member(j, "from"), 4000), 0);
    EXPECT_EQ(std::fmod(member(j, "width"), 4000), 0);
    for (const char* name : {"steps_hist", "survivors", "att_lose_hist", "scrap_all_p95"})
        EXPECT_NE(j.find(std::string("\"") + name + "\":"), std::string::npos) << name;
    // Survivors are listed for the types present only.
    EXPECT_NE(j.find("\"survivors\":{\"SH\":{\"mean\":"), std::string::npos) << j;
    EXPECT_NE(j.find("\"RB2\":{\"mean\":"), std::string::npos) << j;
    EXPECT_EQ(j.find("\"KLS\":{"), std::string::npos) << j;

    const Outcome threads =
        runProgram({"--json", "--runs", "400", "--seed", "3", "--threads", "5", address});
    EXPECT_EQ(threads.out, o.out);
}

// Battles that all lose the same: one bin, that loss alone.
TEST(Program, JsonHistogramOfOneLoss) {
    const Outcome o = runProgram({"--json", "--runs", "5", "--seed", "1", "sim=1&SH=3"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\"att_lose_hist\":{\"from\":0,\"width\":4000,\"step\":4000,"
                         "\"counts\":[5],\"values\":[0]}"),
              std::string::npos)
        << o.out;
}

// --battle K prints what the page would show for battle K of the batch alone: its rounds, its
// survivors and its losses, the very ones the batch's statistics name it by.
TEST(Program, BattleOfABatchIsFoughtAlone) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const Outcome batch = runProgram({"--json", "--runs", "300", "--seed", "21", address});
    ASSERT_EQ(batch.status, 0) << batch.err;
    const double least = member(batch.out, "att_lose_all_min");
    const double most = member(batch.out, "att_lose_all_max");
    ASSERT_LT(least, most);
    for (const auto& [name, loss] : {std::pair{"best_battle", least}, {"worst_battle", most}}) {
        const double k = member(batch.out, name);
        ASSERT_GE(k, 1) << name;
        const std::string number = std::to_string(static_cast<long long>(k));
        const Outcome one = runProgram({"--json", "--seed", "21", "--battle", number, address});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(member(one.out, "att_lose_all"), loss) << name;
        EXPECT_EQ(one.out.find("\"battles\""), std::string::npos) << one.out;
        // The threads and the size of the batch play no part.
        const Outcome threads = runProgram({"--json", "--seed", "21", "--runs", "300", "--threads",
                                            "7", "--battle", number, address});
        EXPECT_EQ(threads.out, one.out) << name;
    }
    // Its statements are those of a request of that battle alone.
    const Outcome statements = runProgram({"--seed", "21", "--battle", "1", address});
    ASSERT_EQ(statements.status, 0) << statements.err;
    EXPECT_EQ(lines(statements.out).size(), 59u);
    EXPECT_EQ(statements.out, runProgram({"--seed", "21", "--runs", "1", address}).out);
}

// Battle K printed alone has battle K's rounds, losses and survivors in the library's batch of
// the same seed, fought on many threads.
TEST(Program, BattleEqualsThatBattleOfTheBatch) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const BattleSetup setup = setupFromAddress(address);
    BattleSample batch(setup, 300);
    runBatch(setup, 300, 8, 21, &batch);
    for (const std::int64_t k : {1, 50, 299}) {
        const Outcome one =
            runProgram({"--json", "--seed", "21", "--battle", std::to_string(k), address});
        ASSERT_EQ(one.status, 0) << one.err;
        const BattleSample::Battle& b = batch.battle(k - 1);
        EXPECT_EQ(member(one.out, "steps"), b.rounds) << k;
        EXPECT_EQ(member(one.out, "att_lose_all"), b.loss[0][0] + b.loss[0][1]) << k;
        EXPECT_EQ(member(one.out, "def_lose_all"), b.loss[1][0] + b.loss[1][1]) << k;
        // Columns in type order: SH and I of the attacker, then of the defender, then RB2.
        const std::vector<std::string> codes{"SH", "I", "SH2", "I2", "RB2"};
        ASSERT_EQ(batch.columns().size(), codes.size());
        for (std::size_t c = 0; c < codes.size(); ++c)
            EXPECT_EQ(member(one.out, codes[c]), batch.survivors(k - 1, c)) << k << codes[c];
    }
}

// --report prints the report that the library makes of that battle: the same table the window
// shows and copies, or its JSON; and the rounds it lists are those the battle's figures count.
TEST(Program, ReportOfOneBattle) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const BattleSetup setup = setupFromAddress(address);
    for (const char* battle : {"1", "37"}) {
        const BattleReport expected = reportBattle(setup, 9, std::stoll(battle));
        const Outcome table = runProgram({"--seed", "9", "--battle", battle, "--report", address});
        ASSERT_EQ(table.status, 0) << table.err;
        EXPECT_EQ(table.out, tabSeparated(reportTable(expected))) << battle;
        const Outcome json =
            runProgram({"--seed", "9", "--battle", battle, "--report", "--json", address});
        ASSERT_EQ(json.status, 0) << json.err;
        EXPECT_EQ(json.out, reportJson(expected) + "\n") << battle;

        const Outcome figures = runProgram({"--json", "--seed", "9", "--battle", battle, address});
        EXPECT_EQ(member(figures.out, "steps"), static_cast<double>(expected.rounds.size()));
        EXPECT_EQ(lines(table.out).size(), expected.rounds.size() + 1) << table.out;
    }
}

TEST(Program, JsonLeavesTheStatisticsOutOfHugeBatches) {
    // Past a million runs the per-battle values would take too much memory; the page figures,
    // which need only their sums, are still printed.
    const Outcome o =
        runProgram({"--json", "--runs", "1000001", "--threads", "4", "--seed", "1", "sim=1&SH=1"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.out.starts_with("{\"steps\":1,\"win\":100,")) << o.out;
    EXPECT_NE(o.out.find("\"BK2\":0}"), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("\"battles\""), std::string::npos) << o.out;
}

TEST(Program, HelpNamesTheJsonStatistics) {
    const Outcome o = runProgram({"--help"});
    for (const char* name :
         {"win_low", "win_high", "steps_mean", "steps_hist", "ID_p95", "ID_sd", "scrap_all_p95",
          "scrap_koll_p95", "survivors", "att_lose_hist", "battles, seed", "best_battle",
          "worst_battle", "median_battle", "--battle K"})
        EXPECT_NE(o.out.find(name), std::string::npos) << name;
}

TEST(Program, StatsGoToStandardError) {
    const Outcome o = runProgram(
        {"--stats", "--seed", "5", "--threads", "2", "--runs", "3", "sim=1&SH=50&LP2=100"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(lines(o.out).size(), 59u);
    // 50 shots in each of the three runs; every shot draws its target only.
    for (const char* line : {"runs: 3\n", "threads: 2\n", "seed: 5\n", "shots: 150\n",
                             "draws: 150\n", "wall time: ", "ns per shot: "})
        EXPECT_NE(o.err.find(line), std::string::npos) << line << " in\n" << o.err;
}

// Without --threads the battles go to one thread per processor the program may run on, which
// taskset narrows; the machine's count would oversubscribe the ones allowed.
TEST(Program, ThreadsFollowTheAllowedProcessors) {
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mine))
            allowed.push_back(cpu);
    if (allowed.size() < 2 || usableProcessors() < 2)
        GTEST_SKIP() << "this test runs on fewer than two processors";

    const std::vector<std::string> args{"--stats", "--runs", "100",
                                        "--seed",  "4",      "sim=1&I=25&SH=4&I2=25&SH2=4"};
    const Outcome two = runProgram(
        args, {"taskset", "-c", std::to_string(allowed[0]) + "," + std::to_string(allowed[1])});
    ASSERT_EQ(two.status, 0) << two.err;
    EXPECT_NE(two.err.find("\nthreads: 2\n"), std::string::npos) << two.err;
    const Outcome one = runProgram(args, {"taskset", "-c", std::to_string(allowed[0])});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.err.find("\nthreads: 1\n"), std::string::npos) << one.err;
    EXPECT_EQ(one.out, two.out);
}

// ---- Precision, sweeps and grids ----------------------------------------------------------------

// The text of the JSON value after "NAME": up to the end of its object or array, or to the next
// member.
std::string memberText(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos)
        return "";
    std::size_t from = at + name.size() + 3, to = from;
    for (int depth = 0; to < json.size(); ++to) {
        const char c = json[to];
        if (c == '{' || c == '[')
            ++depth;
        if ((c == '}' || c == ']') && depth-- == 0)
            break;
        if (c == ',' && depth == 0)
            break;
    }
    return json.substr(from, to - from);
}

// The objects of a JSON array of objects, each without its braces.
std::vector<std::string> objectsOf(const std::string& array) {
    std::vector<std::string> objects;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i] == '{' && depth++ == 0)
            start = i + 1;
        if (array[i] == '}' && --depth == 0)
            objects.push_back(array.substr(start, i - start));
    }
    return objects;
}

TEST(Program, UntilStopsAtTheSameBattlesWhateverTheThreads) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const Outcome one = runProgram({"--until", "4", "--seed", "3", "--threads", "1", address});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(lines(one.out).size(), 59u);
    // The battles and the precision go to standard error.
    EXPECT_TRUE(one.err.starts_with("battles: ")) << one.err;
    EXPECT_NE(one.err.find("precision +-4 reached"), std::string::npos) << one.err;
    const Outcome many = runProgram({"--until", "4", "--seed", "3", "--threads", "6", address});
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);

    const Outcome json = runProgram({"--json", "--until", "4", "--seed", "3", address});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string precision = memberText(json.out, "precision");
    const double battles = member(precision, "battles");
    EXPECT_GT(battles, 100);
    EXPECT_EQ(member(json.out, "battles"), battles);
    EXPECT_NE(precision.find("\"reached\":true,\"most_reached\":false"), std::string::npos)
        << precision;
    EXPECT_LE(member(precision, "loos_half"), 4);
    EXPECT_EQ(member(precision, "goal"), 4);
    EXPECT_EQ(member(precision, "most"), 1000000);
    // Everything else is what a count of as many battles prints.
    const std::string count = std::to_string(static_cast<long long>(battles));
    const Outcome counted = runProgram({"--json", "--runs", count, "--seed", "3", address});
    EXPECT_EQ(json.out, counted.out.substr(0, counted.out.size() - 2) +
                            ",\"precision\":" + precision + "}\n");
}

TEST(Program, UntilSaysWhenTheMostEndedIt) {
    const Outcome o =
        runProgram({"--json", "--until", "0.1", "--max-runs", "250", "--seed", "3", "sim=1&SH=5"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(
        memberText(o.out, "precision"),
        "{\"goal\":0.1,\"most\":250,\"battles\":250,\"win_half\":" + memberText(o.out, "win_half") +
            ",\"loos_half\":" + memberText(o.out, "loos_half") + ",\"draw_half\":" +
            memberText(o.out, "draw_half") + ",\"reached\":false,\"most_reached\":true}");
    // All 250 battles won: every half-width is 50 x 3.8415 / 253.8415 points.
    EXPECT_NEAR(member(o.out, "win_half"), 0.7567, 1e-4);
    const Outcome text = runProgram({"--until", "0.1", "--max-runs", "250", "sim=1&SH=5"});
    EXPECT_NE(text.err.find("not reached"), std::string::npos) << text.err;
    EXPECT_NE(text.err.find("the most, 250 battles"), std::string::npos) << text.err;
}

// Every point of a sweep is the request of its set-up fought alone with the seed printed beside
// it; the table and the JSON show the same points, whatever the threads.
TEST(Program, SweepPointsAreRequestsOfTheirSeeds) {
    const std::string address = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const std::vector<std::string> sweep{"--sweep", "I2=15:35:10", "--runs", "120",
                                         "--seed",  "9",           address};
    std::vector<std::string> jsonArgs{"--json", "--threads", "5"};
    jsonArgs.insert(jsonArgs.end(), sweep.begin(), sweep.end());
    const Outcome json = runProgram(jsonArgs);
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_TRUE(json.out.starts_with("[{\"value\":15,\"steps\":")) << json.out;
    const std::vector<std::string> points = objectsOf(json.out);
    ASSERT_EQ(points.size(), 3u);
    const Outcome table = runProgram(sweep);
    ASSERT_EQ(table.status, 0) << table.err;
    const std::vector<std::string> rows = lines(table.out);
    ASSERT_EQ(rows.size(), 5u) << table.out;
    EXPECT_EQ(rows[0], "sweep of I2 from 15 to 35 step 10: 120 battles a value, seed 9");
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string value = std::to_string(15 + 10 * i);
        const std::string prefix = "\"value\":" + value + ",";
        ASSERT_TRUE(points[i].starts_with(prefix)) << points[i];
        const std::string seed = memberText(points[i], "seed");
        std::string pointAddress = address;
        pointAddress += "&I2=";
        pointAddress += value;
        const Outcome alone = runProgram({"--json", "--runs", "120", "--seed", seed, pointAddress});
        EXPECT_EQ("{" + points[i].substr(prefix.size()) + "}\n", alone.out) << value;
        // The table's line: the value, the seed, the battles, then the outcomes.
        EXPECT_TRUE(rows[i + 2].starts_with(value + " ")) << rows[i + 2];
        EXPECT_NE(rows[i + 2].find(" " + seed + "      120  "), std::string::npos) << rows[i + 2];
    }
    jsonArgs[2] = "1";
    EXPECT_EQ(runProgram(jsonArgs).out, json.out);
    EXPECT_NE(memberText(points[0], "win"), memberText(points[2], "win"));
}

TEST(Program, GridCellsAreRequestsOfTheirSeeds) {
    const std::string address = "sim=1&I=30&SH=4&I2=25&SH2=4&RB2=1";
    const Outcome json = runProgram(
        {"--json", "--grid", "attack2=0:1,shield2=1:2", "--runs", "100", "--seed", "4", address});
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_TRUE(json.out.starts_with("{\"rows\":\"attack2\",\"columns\":\"shield2\",\"cells\":["))
        << json.out;
    const std::vector<std::string> cells = objectsOf(memberText(json.out, "cells"));
    ASSERT_EQ(cells.size(), 4u);
    double least = 101, most = -1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string values = "\"attack2\":" + std::to_string(i / 2) +
                                   ",\"shield2\":" + std::to_string(1 + i % 2) + ",";
        ASSERT_TRUE(cells[i].starts_with(values)) << cells[i];
        const Outcome alone =
            runProgram({"--json", "--runs", "100", "--seed", memberText(cells[i], "seed"),
                        address + "&attack2=" + std::to_string(i / 2) +
                            "&shield2=" + std::to_string(1 + i % 2)});
        EXPECT_EQ("{" + cells[i].substr(values.size()) + "}\n", alone.out) << i;
        least = std::min(least, member(cells[i], "win"));
        most = std::max(most, member(cells[i], "win"));
    }
    // The worst and the best cell for the attacker, by its share of wins.
    EXPECT_NEAR(member(memberText(json.out, "worst"), "win"), least, 0.5);
    EXPECT_NEAR(member(memberText(json.out, "best"), "win"), most, 0.5);
    EXPECT_LT(least, most);
    const Outcome table =
        runProgram({"--grid", "attack2=0:1,shield2=1:2", "--runs", "100", "--seed", "4", address});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("\nattack2 \\ shield2  "), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\nworst: attack2="), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("\nseeds\n"), std::string::npos) << table.out;
}

// --by-type adds what each unit type did to the same battles, the same for any threads: means
// per battle whose sums hold the battles' own.
TEST(Program, ByTypeAddsToTheSameBattles) {
    const std::string address = "sim=1&I=40&KORV=6&I2=20&RB2=30&LP2=1&MK2=1";
    const Outcome plain = runProgram({"--json", "--runs", "50", "--seed", "2", address});
    const Outcome counted = runProgram({"--json", "--by-type", "--stats", "--runs", "50", "--seed",
                                        "2", "--threads", "1", address});
    ASSERT_EQ(counted.status, 0) << counted.err;
    const std::size_t at = counted.out.find(",\"by_type\":");
    ASSERT_NE(at, std::string::npos) << counted.out;
    EXPECT_EQ(counted.out.substr(0, at) + "}\n", plain.out);
    const std::string byType = memberText(counted.out, "by_type");
    const std::string attacker = memberText(byType, "attacker");
    const std::string defender = memberText(byType, "defender");
    // The types present, each side's under its own codes.
    EXPECT_TRUE(attacker.starts_with("{\"I\":{\"shots\":")) << attacker;
    EXPECT_NE(attacker.find("\"KORV\":{"), std::string::npos) << attacker;
    EXPECT_NE(defender.find("\"MK2\":{"), std::string::npos) << defender;
    EXPECT_EQ(defender.find("\"SH2\":"), std::string::npos) << defender;
    // Shots of every type add up to the battles' shots; the attacker's types destroyed what the
    // defender lost.
    double shots = 0;
    for (const std::string& side : {attacker, defender})
        for (const char* code : {"I", "KORV", "I2", "RB2", "LP2", "MK2"})
            if (side.find(std::string("\"") + code + "\":{") != std::string::npos)
                shots += member(memberText(side, code), "shots");
    const std::size_t shotsAt = counted.err.find("shots: ");
    ASSERT_NE(shotsAt, std::string::npos) << counted.err;
    EXPECT_NEAR(shots * 50, std::stod(counted.err.substr(shotsAt + 7)), 1e-6);
    const double rbLost = member(memberText(defender, "RB2"), "lost");
    const double rbDestroyed = member(memberText(memberText(attacker, "I"), "destroyed"), "RB2") +
                               member(memberText(memberText(attacker, "KORV"), "destroyed"), "RB2");
    EXPECT_NEAR(rbLost, rbDestroyed, 1e-9);
    EXPECT_NEAR(rbLost, 30 - member(memberText(memberText(plain.out, "survivors"), "RB2"), "mean"),
                1e-9);

    const Outcome many = runProgram(
        {"--json", "--by-type", "--runs", "50", "--seed", "2", "--threads", "6", address});
    EXPECT_EQ(many.out, counted.out);

    // The report per type of one of those battles.
    const Outcome report =
        runProgram({"--seed", "2", "--battle", "7", "--report", "--by-type", address});
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.out,
              tabSeparated(reportTypeTable(reportBattle(setupFromAddress(address), 2, 7))));
    EXPECT_TRUE(report.out.starts_with("Раунд\tСторона\tТип\tвыстрелы\t")) << report.out;
}

// ---- Output that is lost ---------------------------------------------------------------------

// Where the program's standard output goes.
enum class Sink { FullDevice, Closed, BrokenPipe };

// Runs the program with its standard output on sink and SIGPIPE ignored, as a caller may leave
// it; what it wrote to standard error.
Outcome runWithOutput(Sink sink, const std::vector<std::string>& args) {
    const std::string err = freshFile("err");
    int pipeEnds[2] = {-1, -1};
    if (sink == Sink::BrokenPipe && pipe(pipeEnds) != 0)
        return {};
    // A pipe whose reader has gone: every write to it fails with EPIPE.
    if (sink == Sink::BrokenPipe)
        close(pipeEnds[0]);
    std::vector<std::string> argv{TAVREL_BATTLE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        const int errFd = open(err.c_str(), O_WRONLY | O_TRUNC);
        dup2(errFd, 2);
        if (sink == Sink::FullDevice)
            dup2(open("/dev/full", O_WRONLY), 1);
        else if (sink == Sink::Closed)
            close(1);
        else
            dup2(pipeEnds[1], 1);
        signal(SIGPIPE, SIG_IGN);
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    if (sink == Sink::BrokenPipe)
        close(pipeEnds[1]);
    int raw = 0;
    Outcome o;
    if (child > 0 && waitpid(child, &raw, 0) == child && WIFEXITED(raw))
        o.status = WEXITSTATUS(raw);
    o.err = slurp(err);
    std::remove(err.c_str());
    return o;
}

struct LostCase {
    const char* name;
    Sink sink;
    std::vector<std::string> args;
    const char* reason;  // the system's words for the failure
};

void PrintTo(const LostCase& c, std::ostream* os) {
    *os << c.name;
}

class LostOutput : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostOutput, IsAFailureWithItsReason) {
    const LostCase& c = GetParam();
    const Outcome o = runWithOutput(c.sink, c.args);
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.err.find("tavrel-battle: the output could not be written: "), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
}

const std::vector<std::string> kStatements{"--seed", "1", "sim=1&SH=5&I2=3"};
const std::vector<std::string> kJson{"--json", "--runs", "20",
                                     "--seed", "1",      "sim=1&I=25&SH=4&I2=25&SH2=4"};
const std::vector<std::string> kReport{"--seed", "1",        "--battle",
                                       "2",      "--report", "sim=1&I=25&SH=4&I2=25&SH2=4"};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sinks, LostOutput,
    ::testing::Values(
        LostCase{"StatementsToAFullDevice", Sink::FullDevice, kStatements, "No space left on device"},
        LostCase{"JsonToAFullDevice",       Sink::FullDevice, kJson,       "No space left on device"},
        LostCase{"ReportToAFullDevice",     Sink::FullDevice, kReport,     "No space left on device"},
        LostCase{"HelpToAFullDevice",       Sink::FullDevice, {"--help"},  "No space left on device"},
        LostCase{"VersionToAFullDevice",    Sink::FullDevice, {"--version"}, "No space left on device"},
        LostCase{"StatementsToAClosedOutput", Sink::Closed,   kStatements, "Bad file descriptor"},
        LostCase{"JsonToAClosedOutput",     Sink::Closed,     kJson,       "Bad file descriptor"},
        LostCase{"StatementsToABrokenPipe", Sink::BrokenPipe, kStatements, "Broken pipe"},
        LostCase{"ReportToABrokenPipe",     Sink::BrokenPipe, kReport,     "Broken pipe"},
        LostCase{"HelpToABrokenPipe",       Sink::BrokenPipe, {"--help"},  "Broken pipe"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(Program, HelpIsTheManual) {
    const Outcome o = runProgram({"--help"});
    EXPECT_EQ(o.status, 0);
    for (const char* section :
         {"NAME\n", "SYNOPSIS\n", "DESCRIPTION\n", "OPTIONS\n", "EXIT STATUS\n", "EXAMPLES\n",
          "--runs N", "--threads N", "--seed S", "--json", "--stats", "--version"})
        EXPECT_NE(o.out.find(section), std::string::npos) << section;
}

TEST(Program, VersionIsTheBuildsAndNothingElse) {
    // Wins over an address too: nothing is fought.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"--version", "sim=1&SH=5&I2=3"}}) {
        const Outcome o = runProgram(args);
        EXPECT_EQ(o.status, 0) << args.size();
        EXPECT_EQ(o.out, "tavrel-battle " + std::string(kVersionText) + "\n");
        EXPECT_EQ(o.err, "");
    }
    // The generated text is a real version, its major number first.
    EXPECT_TRUE(std::string(kVersionText).starts_with(std::to_string(kVersionMajor) + "."))
        << kVersionText;
}

// ---- The planner ---------------------------------------------------------------------------

// The text of the JSON string after "NAME":.
std::string textMember(const std::string& json, const std::string& name) {
    const std::size_t at = json.find("\"" + name + "\":\"");
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + name.size() + 4;
    return json.substr(from, json.find('"', from) - from);
}

const std::vector<std::string> kPlan{"--plan", "--use", "I=30,SHT=15",
                                     "--seed", "5",     "attack2=1&RB2=4&LP2=1"};

// The answer's re-check is what tavrel-battle --runs prints for the set-up and seed it names:
// every figure and statistic, under the same names but for the re-check's battles and seed.
TEST(Program, PlanRecheckIsTheRunsOfItsSetUp) {
    std::vector<std::string> args = kPlan;
    args.emplace_back("--json");
    const Outcome plan = runProgram(args);
    ASSERT_EQ(plan.status, 0) << plan.err;
    EXPECT_NE(plan.out.find("\"reached\":true"), std::string::npos) << plan.out;
    const std::string query = textMember(plan.out, "query");
    ASSERT_TRUE(query.starts_with("sim=1&")) << plan.out;
    EXPECT_NE(query.find(textMember(plan.out, "fleet")), std::string::npos);
    const auto battles = static_cast<long long>(member(plan.out, "recheck_battles"));
    const auto seed = static_cast<unsigned long long>(member(plan.out, "recheck_seed"));
    EXPECT_EQ(battles, 10000);
    EXPECT_NE(seed, 5u);
    EXPECT_EQ(member(plan.out, "seed"), 5);
    // The re-check shown is the one that confirmed the chance, the last of those fought.
    EXPECT_NE(plan.out.find("\"confirmed\":true"), std::string::npos) << plan.out;
    EXPECT_NE(plan.out.find("\"seed\":" + std::to_string(seed) + ",\"battles\":10000,"),
              std::string::npos)
        << plan.out;
    EXPECT_NE(plan.out.find("\"confirms\":true}]}"), std::string::npos) << plan.out;

    const Outcome runs = runProgram(
        {"--runs", std::to_string(battles), "--seed", std::to_string(seed), "--json", query});
    ASSERT_EQ(runs.status, 0) << runs.err;
    std::string fields = runs.out.substr(1, runs.out.size() - 3);  // without {, } and newline
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{",\"battles\":", ",\"recheck_battles\":"},
          {",\"seed\":", ",\"recheck_seed\":"}}) {
        const std::size_t at = fields.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        fields.replace(at, from.size(), to);
    }
    EXPECT_NE(plan.out.find("," + fields + ","), std::string::npos) << plan.out << "\n" << fields;

    // The text names the command that repeats it.
    const Outcome text = runProgram(kPlan);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("tavrel-battle --runs 10000 --seed " + std::to_string(seed) + " \"" +
                            query + "\"\n"),
              std::string::npos)
        << text.out;
}

TEST(Program, PlanSameOutputWhateverTheThreads) {
    std::vector<std::string> args = kPlan;
    args.emplace_back("--json");
    args.emplace_back("--threads=1");
    const Outcome one = runProgram(args);
    ASSERT_EQ(one.status, 0) << one.err;
    args.back() = "--threads=6";
    EXPECT_EQ(runProgram(args).out, one.out);
    args.back() = "--seed=6";
    EXPECT_NE(runProgram(args).out, one.out);
}

// planArguments() asks tavrel-battle the question findPlan() answered: the least counts, the
// chance, the objective, the levels and the seed all reach it, so the answer is the same.
TEST(Program, PlanArgumentsAskTheSameQuestion) {
    struct Case {
        const char* defender;
        std::vector<PlanUnit> units;
        double winPercent;
        PlanObjective objective;
        std::uint64_t seed;
    };
    const std::vector<Case> cases{
        {"attack=2&shield2=1&RB2=4&LP2=1", {{3, 2, 20}, {4, 1, 10}}, 87.5, PlanObjective::Loss, 9},
        {"attack2=3&IKL2=3&UFL2=1", {{1, 0, 14}, {3, 0, 14}}, 62.25, PlanObjective::Cost, 3},
    };
    for (const Case& c : cases) {
        PlanQuestion q;
        q.setup = setupFromAddress(c.defender);
        q.units = c.units;
        q.winPercent = c.winPercent;
        q.objective = c.objective;
        q.seed = c.seed;
        const PlanAnswer answer = findPlan(q);
        std::vector<std::string> args = planArguments(q);
        args.emplace_back("--json");
        const Outcome plan = runProgram(args);
        SCOPED_TRACE(c.defender);
        ASSERT_EQ(plan.status, 0) << plan.err;
        EXPECT_EQ(textMember(plan.out, "fleet"), fleetQuery(answer.best.fleet)) << plan.out;
        EXPECT_EQ(member(plan.out, "candidates"), static_cast<double>(answer.candidates.size()));
        EXPECT_EQ(member(plan.out, "battles"), static_cast<double>(answer.battles));
        EXPECT_EQ(member(plan.out, "target"), c.winPercent);
        EXPECT_EQ(textMember(plan.out, "query"), answerQuery(q, answer));
        EXPECT_EQ(member(plan.out, "win_low"), answer.recheck.statistics->attackerWins.low);
    }
}

TEST(Program, PlanTextSaysWhetherItReached) {
    const Outcome reached = runProgram(kPlan);
    ASSERT_EQ(reached.status, 0) << reached.err;
    EXPECT_TRUE(reached.out.starts_with("reached: yes")) << reached.out;
    for (const char* line :
         {"\nfleet: I=", "\ncost: ", "\nre-check: 10000 battles on seed ", "\n    attacker wins ",
          "\nfrontier, the least cost found", "\n       50 %  ", "\n       99 %  ", "\nsearch: "})
        EXPECT_NE(reached.out.find(line), std::string::npos) << line << " in\n" << reached.out;

    const Outcome unreachable =
        runProgram({"--plan", "--use", "I=3", "--seed", "1", "--stats", "LP2=9"});
    ASSERT_EQ(unreachable.status, 0) << unreachable.err;
    EXPECT_TRUE(unreachable.out.starts_with("reached: no, no fleet within the maxima holds 95 %"))
        << unreachable.out;
    EXPECT_NE(unreachable.out.find("\n       95 %  not reached\n"), std::string::npos)
        << unreachable.out;
    for (const char* line :
         {"candidates: ", "battles: ", "seed: 1\n", "wall time: ", "battles per second: "})
        EXPECT_NE(unreachable.err.find(line), std::string::npos) << line << " in\n"
                                                                 << unreachable.err;
}

TEST(Program, HelpTellsThePlanner) {
    const Outcome o = runProgram({"--help"});
    for (const char* piece : {"--plan [--win P] [--minimize cost|loss]", "PLANNER\n",
                              "--use CODE=MIN:MAX", "recheck_battles", "win_low"})
        EXPECT_NE(o.out.find(piece), std::string::npos) << piece;
}

}  // namespace
}  // namespace tavrel::cli
