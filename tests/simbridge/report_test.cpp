/*
 * Checks the reports of a single battle: the table per round, the table per type, the
 * tab-separated text and the JSON. Those tests compare exact output, mostly for the small
 * hand-made battle of twoRounds, so a change to its numbers has to be carried into the expected
 * strings. The last test uses real battles instead. It fights a batch, has reportBattle fight some
 * of them again from the same seed, and checks that the rounds link up and agree with what the
 * batch recorded.
 */
#include "simbridge/report.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "simbridge/page_query.h"
#include "simbridge/statistics.h"

namespace tavrel {
namespace {

// Two rounds: 5 SH and 2 KLS against 3 RB2; the SH go in round 1, one RB2 in each round.
BattleReport twoRounds() {
    // Side 0 is the attacker and side 1 the defender; the arrays are indexed by type number, here
    // 1 for SH, 13 for KLS and 16 for RB2. Counts carry over between rounds: 3 RB2 less 1
    // destroyed leaves 2 for round 2. Fields not set here are expected to print as zero.
    BattleReport report;
    report.seed = 12;
    report.battle = 7;
    report.result.rounds = 2;
    report.result.outcome = 0;
    RoundReport first;
    first.round = 1;
    first.sides[0].present[1] = 5;
    first.sides[0].present[13] = 2;
    first.sides[0].destroyed[1] = 5;
    first.sides[0].shots = 9;
    first.sides[0].noHullDamage = 4;
    first.sides[0].lostT = 10000;
    first.sides[0].lostK = 10000;
    first.sides[1].present[16] = 3;
    first.sides[1].destroyed[16] = 1;
    first.sides[1].shots = 3;
    first.sides[1].domeDrawn = 1;
    first.sides[1].lostT = 2000;
    // The KLS fired all the attacker's shots, the RB2 all the defender's.
    TypeRound& kls = first.sides[0].byType[13];
    // byType is indexed by the type that fires, and its destroyed by the type that was hit, so
    // byType[13].destroyed[16] = 1 says that the KLS destroyed one RB2.
    kls.shots = 9;
    kls.repeats = 4;
    kls.noHullDamage = 4;
    // A half on purpose: the type table prints it as a whole number, the JSON as 60.5.
    kls.shieldDamage = 60.5;
    kls.hullDamage = 200;
    kls.destroyed[16] = 1;
    TypeRound& rb = first.sides[1].byType[16];
    rb.shots = 3;
    rb.domeDrawn = 1;
    rb.shieldDamage = 20;
    rb.hullDamage = 2000;
    rb.destroyed[1] = 5;
    RoundReport second;
    second.round = 2;
    // This round has side totals but no byType entries. The table per round therefore shows 2
    // shots for each side, while the table per type shows 0, which tells the two sources apart.
    second.sides[0].present[13] = 2;
    second.sides[0].shots = 2;
    second.sides[1].present[16] = 2;
    second.sides[1].destroyed[16] = 1;
    second.sides[1].shots = 2;
    second.sides[1].lostT = 2000;
    report.rounds = {first, second};
    return report;
}

TEST(ReportTable, ARowPerRoundAndColumnsPerSideAndType) {
    const ReportTable table = reportTable(twoRounds());
    // Seventeen columns: the round, then for each side two per type it has and five totals, so 1 +
    // (2 * 2 + 5) + (2 + 5).
    const std::vector<std::string> header{
        "Раунд",        "Атк SH было",        "Атк SH уничтожено",
        "Атк KLS было", "Атк KLS уничтожено", "Атк выстрелы",
        "Атк на купол", "Атк без урона",      "Атк потери Т",
        "Атк потери К", "Обр RB2 было",       "Обр RB2 уничтожено",
        "Обр выстрелы", "Обр на купол",       "Обр без урона",
        "Обр потери Т", "Обр потери К"};
    EXPECT_EQ(table.header, header);
    const std::vector<std::vector<std::string>> rows{
        {"1", "5", "5", "2", "0", "9", "0", "4", "10000", "10000", "3", "1", "3", "1", "0", "2000",
         "0"},
        // A type gone at the round's start keeps its columns, so every row has the same ones.
        {"2", "0", "0", "2", "0", "2", "0", "0", "0", "0", "2", "1", "2", "0", "0", "2000", "0"}};
    EXPECT_EQ(table.rows, rows);
}

// A row per round, side and type present at the round's start.
TEST(ReportTypeTable, ARowPerRoundSideAndType) {
    const ReportTable table = reportTypeTable(twoRounds());
    // The parentheses around the vector are needed: the preprocessor doesn't treat braces as
    // grouping and would split the macro's arguments at the commas.
    EXPECT_EQ(table.header,
              (std::vector<std::string>{"Раунд", "Сторона", "Тип", "выстрелы", "повторы",
                                        "на купол", "без урона", "урон щитам", "урон корпусу",
                                        "потеряно", "уничтожил"}));
    // Losses come from the side's destroyed counts, not from byType: the SH row shows 5 lost
    // though its byType entry was never filled. In round 2 no SH are present, so they have no row.
    // The last cell stays empty when the type destroyed nothing.
    const std::vector<std::vector<std::string>> rows{
        {"1", "Атк", "SH", "0", "0", "0", "0", "0", "0", "5", ""},
        // 60.5 rounds to even.
        {"1", "Атк", "KLS", "9", "4", "0", "4", "60", "200", "0", "1 RB2"},
        {"1", "Обр", "RB2", "3", "0", "1", "0", "20", "2000", "1", "5 SH"},
        {"2", "Атк", "KLS", "0", "0", "0", "0", "0", "0", "0", ""},
        {"2", "Обр", "RB2", "0", "0", "0", "0", "0", "0", "1", ""}};
    EXPECT_EQ(table.rows, rows);
}

// The same table for people: its numbers grouped, and its columns in parts, the defender's types
// without the "2" of the page's keys.
TEST(ReportTable, GroupedForPeopleWithColumnsInParts) {
    const ReportTable plain = reportTable(twoRounds());
    const ReportTable table = reportTable(twoRounds(), ReportNumbers::Grouped);
    EXPECT_EQ(table.header, plain.header);
    ASSERT_EQ(table.rows.size(), 2u);
    // The separator is a no-break space. Cell 8 is the attacker's loss of T and cell 15 the
    // defender's; small numbers stay as they are.
    EXPECT_EQ(table.rows[0][8], "10\u00A0000");
    EXPECT_EQ(table.rows[0][15], "2\u00A0000");
    EXPECT_EQ(table.rows[1][1], "0");
    // Stops the test before the lambda below could index past the end of columns.
    ASSERT_EQ(table.columns.size(), table.header.size());
    // Joins side, type and label into one string. Sides count from 1 here, unlike the index into
    // sides, because 0 marks a column of no side; type 0 likewise marks a total or the round. So
    // "1 13" is the attacker's KLS.
    const auto column = [&](std::size_t i) {
        const ReportColumn& c = table.columns[i];
        return std::to_string(c.side) + " " + std::to_string(c.type) + " " + c.label;
    };
    EXPECT_EQ(column(0), "0 0 Раунд");
    EXPECT_EQ(column(3), "1 13 было");
    EXPECT_EQ(column(4), "1 13 уничтожено");
    EXPECT_EQ(column(6), "1 0 на купол");
    EXPECT_EQ(column(11), "2 16 уничтожено");
    EXPECT_EQ(column(16), "2 0 потери К");
    EXPECT_EQ(plain.columns.size(), table.columns.size());
}

TEST(ReportTable, TabSeparatedLinesHeaderFirst) {
    ReportTable table;
    table.header = {"Раунд", "Атк выстрелы"};
    table.rows = {{"1", "30"}, {"2", "4"}};
    EXPECT_EQ(tabSeparated(table), "Раунд\tАтк выстрелы\n1\t30\n2\t4\n");
    // A table without rows still gives its header line, ended by a newline.
    EXPECT_EQ(tabSeparated(ReportTable{{"Раунд"}, {}, {}}), "Раунд\n");
}

TEST(ReportJson, EveryRoundAndSide) {
    BattleReport report = twoRounds();
    // Only the list is shortened. result.rounds stays 2, so the JSON says rounds_fought 2 above a
    // single round.
    report.rounds.resize(1);
    // The side's destroyed object lists each type present, even with 0, whereas the one inside
    // by_type names only types that were hit and is {} for the SH. Keys must keep this order,
    // since the text is compared whole.
    EXPECT_EQ(
        reportJson(report),
        "{\"seed\":12,\"battle\":7,\"rounds_fought\":2,\"outcome\":0,\"rounds\":[{"
        "\"round\":1,"
        "\"attacker\":{\"present\":{\"SH\":5,\"KLS\":2},\"destroyed\":{\"SH\":5,\"KLS\":0},"
        "\"shots\":9,\"dome_drawn\":0,\"no_hull_damage\":4,\"lost_t\":10000,"
        "\"lost_k\":10000,\"by_type\":{"
        "\"SH\":{\"shots\":0,\"repeats\":0,\"dome_drawn\":0,\"no_hull_damage\":0,"
        "\"shield_damage\":0,\"hull_damage\":0,\"lost\":5,\"destroyed\":{}},"
        "\"KLS\":{\"shots\":9,\"repeats\":4,\"dome_drawn\":0,\"no_hull_damage\":4,"
        "\"shield_damage\":60.5,\"hull_damage\":200,\"lost\":0,\"destroyed\":{\"RB2\":1}}}},"
        "\"defender\":{\"present\":{\"RB2\":3},\"destroyed\":{\"RB2\":1},\"shots\":3,"
        "\"dome_drawn\":1,\"no_hull_damage\":0,\"lost_t\":2000,\"lost_k\":0,\"by_type\":{"
        "\"RB2\":{\"shots\":3,\"repeats\":0,\"dome_drawn\":1,\"no_hull_damage\":0,"
        "\"shield_damage\":20,\"hull_damage\":2000,\"lost\":1,\"destroyed\":{\"SH\":5}}}}}]}");
}

// A battle reported again is battle K of its batch: its rounds follow on from each other, and
// they add up to the battle's losses and survivors there.
TEST(ReportBattle, RoundsAddUpToThatBattleOfTheBatch) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&KORV=2&I2=25&SH2=4&RB2=3&MK2=1");
    constexpr std::int32_t kRuns = 120;
    constexpr std::uint64_t kSeed = 404;
    BattleSample batch(setup, kRuns);
    runBatch(setup, kRuns, 6, kSeed, &batch);

    std::set<std::int32_t> roundCounts;
    // Battle numbers start at 1 and the sample's index at 0, so battle 120 is batch.battle(119).
    // The first and last battles are among those tried, where an offset by one would show.
    for (const std::int64_t k : {1, 5, 64, 120}) {
        const BattleReport report = reportBattle(setup, kSeed, k);
        const BattleSample::Battle& expected = batch.battle(k - 1);
        ASSERT_EQ(static_cast<std::int64_t>(report.rounds.size()), expected.rounds) << k;
        roundCounts.insert(report.result.rounds);
        for (std::size_t side = 0; side < 2; ++side) {
            const ShipCounts& start = side == 0 ? setup.attackerCounts : setup.defenderCounts;
            const ShipCounts& left =
                side == 0 ? report.result.attackerLeft : report.result.defenderLeft;
            std::int64_t lost = 0;
            for (std::size_t r = 0; r < report.rounds.size(); ++r) {
                const SideRound& s = report.rounds[r].sides[side];
                EXPECT_EQ(report.rounds[r].round, static_cast<std::int32_t>(r + 1));
                // Type numbers start at 1. Types that a side doesn't have are compared too, so a
                // ship appearing from nowhere would fail.
                for (int t = 1; t <= kTypeCount; ++t) {
                    const auto i = static_cast<std::size_t>(t);
                    // Round 1 must start with the set-up's counts, and each later round with what
                    // the one before left: present less destroyed.
                    const std::int32_t before =
                        r == 0 ? start[i]
                               : report.rounds[r - 1].sides[side].present[i] -
                                     report.rounds[r - 1].sides[side].destroyed[i];
                    EXPECT_EQ(s.present[i], before) << k << " round " << r + 1 << " type " << t;
                }
                // Adds both resources of each round. Should a ship be charged in two rounds, the
                // sum would exceed the batch's loss for this side.
                lost += s.lostT + s.lostK;
            }
            // The loop above checks a round's destroyed counts only through the round that
            // follows, so those of the last round are checked here, against the survivors in the
            // result.
            const SideRound& last = report.rounds.back().sides[side];
            for (int t = 1; t <= kTypeCount; ++t) {
                const auto i = static_cast<std::size_t>(t);
                EXPECT_EQ(last.present[i] - last.destroyed[i], left[i]) << k << " type " << t;
            }
            EXPECT_EQ(lost, expected.loss[side][0] + expected.loss[side][1]) << k << " " << side;
        }
    }
    // Battles of different lengths, or the rounds' links were hardly tried.
    EXPECT_GT(roundCounts.size(), 1u);
}

}  // namespace
}  // namespace tavrel
