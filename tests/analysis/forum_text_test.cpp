/*
 * Pins the forum post and the fixed-width text of a fought request against whole expected texts,
 * character for character. Each case fights battles from a set-up address and a fixed seed, wraps
 * the result in a ForumSource with a link and a decimal sign, and passes it to forumPost,
 * fixedWidthText or both. The long expected texts go through withNoBreakSpaces first, as a
 * no-break space cannot be told from a blank on screen. Their figures hang on the seeds, so a
 * change to how a seed turns into battles shows here as well as a change of wording.
 */
#include "analysis/forum_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "simbridge/page_query.h"

namespace tavrel {
namespace {

// The expected texts write their non-breaking spaces as "~".
std::string withNoBreakSpaces(std::string text) {
    // The search starts over from the front each time and still ends, because the text put in
    // holds no "~" itself. An expected text therefore cannot contain a real tilde.
    for (std::size_t at; (at = text.find('~')) != std::string::npos;)
        text.replace(at, 1, "\u00a0");
    return text;
}

// clang-format off
const char* const kPostOfABatch =
    "[b]Симуляция боя[/b] — Боёв: 100, начальное число 7\n"
    "\n"
    "[color=#c0392b][b]Атакующий[/b]: оружие 1, щиты 0, броня 0\n"
    "Шатл (SH): 4\n"
    "Истребитель (I): 25[/color]\n"
    "\n"
    "[color=#27803b][b]Защитник[/b]: оружие 0, щиты 2, броня 0\n"
    "Шатл (SH): 4\n"
    "Истребитель (I): 25\n"
    "RB: 1[/color]\n"
    "\n"
    "[b]Исход[/b] (95~% интервал)\n"
    "[color=#c0392b]Победа атакующего: [b]29,0~%[/b] (21,0–38,5~%)[/color]\n"
    "[color=#27803b]Победа защитника: [b]45,0~%[/b] (35,6–54,8~%)[/color]\n"
    "Ничья: [b]26,0~%[/b] (18,4–35,4~%)\n"
    "Раундов в среднем: 9,3\n"
    "\n"
    "[b]Потери[/b] (в среднем за бой)\n"
    "[color=#c0392b]Атакующий: 67~950 Т + 27~050 К = 95~000[/color]\n"
    "[color=#27803b]Защитник: 60~820 Т + 24~340 К = 85~160[/color]\n"
    "\n"
    "[b]Обломки[/b]: 38~631 Т + 15~417 К\n"
    "Коллекторов: 3 (хватит в 95~% боёв: 3)\n"
    "\n"
    "[url=http://sim.example/fleetsim/?qqq=1&attack=1&SH=4&I=25&shield2=2&SH2=4&I2=25&RB2=1]Бой в симуляторе[/url]\n";
// clang-format on

// clang-format off
const char* const kTextOfABatch =
    "Симуляция боя — Боёв: 100, начальное число 7\n"
    "\n"
    "                 Атакующий  Защитник\n"
    "Оружие                   1         0\n"
    "Щиты                     0         2\n"
    "Броня                    0         0\n"
    "Шатл (SH)                4         4\n"
    "Истребитель (I)         25        25\n"
    "RB                       —         1\n"
    "\n"
    "Исход                Доля  95 % интервал\n"
    "Победа атакующего  29,0~%    21,0–38,5~%\n"
    "Победа защитника   45,0~%    35,6–54,8~%\n"
    "Ничья              26,0~%    18,4–35,4~%\n"
    "Раундов в среднем     9,3\n"
    "\n"
    "Потери за бой  Атакующий  Защитник\n"
    "Ресурс Т          67~950    60~820\n"
    "Ресурс К          27~050    24~340\n"
    "Всего             95~000    85~160\n"
    "\n"
    "Обломки: 38~631 Т + 15~417 К\n"
    "Коллекторов: 3 (хватит в 95~% боёв: 3)\n"
    "\n"
    "http://sim.example/fleetsim/?qqq=1&attack=1&SH=4&I=25&shield2=2&SH2=4&I2=25&RB2=1\n";
// clang-format on

// clang-format off
const char* const kPostToAPrecision =
    "[b]Симуляция боя[/b] — Боёв: 200 до точности ±1~% (достигнута ±0.94~%), начальное число 1\n"
    "\n"
    "[color=#c0392b][b]Атакующий[/b]: оружие 0, щиты 0, броня 0, двигатели 3/0/0\n"
    "Шатл (SH): 5[/color]\n"
    "\n"
    "[color=#27803b][b]Защитник[/b]: оружие 0, щиты 0, броня 0, двигатели 0/0/0\n"
    "LP: 1[/color]\n"
    "\n"
    "[b]Исход[/b] (95~% интервал)\n"
    "[color=#c0392b]Победа атакующего: [b]0.0~%[/b] (0.0–1.9~%)[/color]\n"
    "[color=#27803b]Победа защитника: [b]100.0~%[/b] (98.1–100.0~%)[/color]\n"
    "Ничья: [b]0.0~%[/b] (0.0–1.9~%)\n"
    "Раундов в среднем: 5\n"
    "\n"
    "[b]Потери[/b] (в среднем за бой)\n"
    "[color=#c0392b]Атакующий: 10~000 Т + 10~000 К = 20~000[/color]\n"
    "[color=#27803b]Защитник: 0 Т + 0 К = 0[/color]\n"
    "\n"
    "[b]Обломки[/b]: 3~000 Т + 3~000 К\n"
    "Коллекторов: 1\n"
    "\n"
    "[url=http://h/x]Бой в симуляторе[/url]\n";
// clang-format on

// clang-format off
const char* const kTextToAPrecision =
    "Симуляция боя — Боёв: 200 до точности ±1~% (достигнута ±0.94~%), начальное число 1\n"
    "\n"
    "           Атакующий  Защитник\n"
    "Оружие             0         0\n"
    "Щиты               0         0\n"
    "Броня              0         0\n"
    "Двигатели      3/0/0     0/0/0\n"
    "Шатл (SH)          5         —\n"
    "LP                 —         1\n"
    "\n"
    "Исход                 Доля  95 % интервал\n"
    "Победа атакующего    0.0~%      0.0–1.9~%\n"
    "Победа защитника   100.0~%   98.1–100.0~%\n"
    "Ничья                0.0~%      0.0–1.9~%\n"
    "Раундов в среднем        5\n"
    "\n"
    "Потери за бой  Атакующий  Защитник\n"
    "Ресурс Т          10~000         0\n"
    "Ресурс К          10~000         0\n"
    "Всего             20~000         0\n"
    "\n"
    "Обломки: 3~000 Т + 3~000 К\n"
    "Коллекторов: 1\n"
    "\n"
    "http://h/x\n";
// clang-format on

// clang-format off
const char* const kTextAtTheMost =
    "Симуляция боя — Боёв: 150, наибольшее число до точности ±1~% (достигнута лишь ±1.25~%), начальное число 1\n"
    "\n"
    "           Атакующий  Защитник\n"
    "Оружие             0         0\n"
    "Щиты               0         0\n"
    "Броня              0         0\n"
    "Двигатели      3/0/0     0/0/0\n"
    "Шатл (SH)          5         —\n"
    "LP                 —         1\n"
    "\n"
    "Исход                 Доля  95 % интервал\n"
    "Победа атакующего    0.0~%      0.0–2.5~%\n"
    "Победа защитника   100.0~%   97.5–100.0~%\n"
    "Ничья                0.0~%      0.0–2.5~%\n"
    "Раундов в среднем        5\n"
    "\n"
    "Потери за бой  Атакующий  Защитник\n"
    "Ресурс Т          10~000         0\n"
    "Ресурс К          10~000         0\n"
    "Всего             20~000         0\n"
    "\n"
    "Обломки: 3~000 Т + 3~000 К\n"
    "Коллекторов: 1\n"
    "\n"
    "http://h/x\n";
// clang-format on

// clang-format off
const char* const kPostOfOneBattle =
    "[b]Симуляция боя[/b] — бой №17, начальное число 3\n"
    "\n"
    "[color=#c0392b][b]Атакующий[/b]: оружие 0, щиты 0, броня 0\n"
    "Шатл (SH): 5[/color]\n"
    "\n"
    "[color=#27803b][b]Защитник[/b]: оружие 0, щиты 0, броня 0\n"
    "LP: 1[/color]\n"
    "\n"
    "[b]Исход[/b]: победа защитника в раунде 5\n"
    "\n"
    "[b]Потери[/b]\n"
    "[color=#c0392b]Атакующий: 10~000 Т + 10~000 К = 20~000[/color]\n"
    "[color=#27803b]Защитник: 0 Т + 0 К = 0[/color]\n"
    "\n"
    "[b]Обломки[/b]: 3~000 Т + 3~000 К\n"
    "Коллекторов: 1\n"
    "\n"
    "[url=http://h/x]Бой в симуляторе[/url]\n";

// One battle has no shares to tabulate, so a single line names the winner and the round in place
// of that table. Padding counts characters, not bytes: a Cyrillic letter and a no-break space take
// two bytes each in UTF-8 but one column here. The losses are 5 shuttles x 2000 = 10 000 of each
// resource, and the debris is 30 % of that, 3 000.
const char* const kTextOfOneBattle =
    "Симуляция боя — бой №17, начальное число 3\n"
    "\n"
    "           Атакующий  Защитник\n"
    "Оружие             0         0\n"
    "Щиты               0         0\n"
    "Броня              0         0\n"
    "Шатл (SH)          5         —\n"
    "LP                 —         1\n"
    "\n"
    "Исход: победа защитника в раунде 5\n"
    "\n"
    "Потери за бой  Атакующий  Защитник\n"
    "Ресурс Т          10~000         0\n"
    "Ресурс К          10~000         0\n"
    "Всего             20~000         0\n"
    "\n"
    "Обломки: 3~000 Т + 3~000 К\n"
    "Коллекторов: 1\n"
    "\n"
    "http://h/x\n";
// clang-format on

// A seeded batch of uneven battles, with its statistics: 100 battles of seed 7.
FoughtRequest batch() {
    // The expected figures can be checked against one another: 29 + 45 + 26 battles make the 100,
    // and the debris is 30 % of what both sides lost, 0.3 x (67 950 + 60 820) = 38 631.
    RequestOrder order;
    // The keys stand in another order here than in the link that ends both texts, which puts
    // attack ahead of the counts and SH ahead of I. The link is thus written from the set-up, not
    // copied from this address.
    order.setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1&attack=1&shield2=2");
    order.runs = 100;
    order.seed = 7;
    return fightRequest(order);
}

// Battles worked out by hand: one laser destroys a shuttle a round and takes no damage, so the
// defender wins every battle in round 5, and the attacker loses 5 x (2000 + 2000). Every share is
// at 0 or all of n, whose Wilson half-width is 50 x 3.8415 / (n + 3.8415) points: 0.94 for 200
// battles, the first whole block within 1 point.
FoughtRequest toAPrecision(std::int64_t most) {
    RequestOrder order;
    // B=3 gives the attacker an engine level, which brings in the engines entry for both sides,
    // 3/0/0 against 0/0/0. The one-battle set-up leaves B out, and its texts have no such entry.
    order.setup = setupFromAddress("sim=1&SH=5&B=3&LP2=1");
    // After 100 battles the half-width is still 50 x 3.8415 / 103.8415 = 1.85 points, so the run
    // goes on to 200 unless the cap ends it sooner.
    order.precision = PrecisionGoal{1, most, 100};
    order.seed = 1;
    // Without statistics the collectors line stops at the number; the batch's line goes on to say
    // how many are enough in 95 % of the battles.
    order.keepStatistics = false;
    return fightRequest(order);
}

TEST(ForumText, PostAndTextOfABatch) {
    // The source is given the address of this request, so the request has to outlive it.
    const FoughtRequest fought = batch();
    const ForumSource source{&fought, shareLink("sim.example", fought.setup), ","};
    EXPECT_EQ(forumPost(source), withNoBreakSpaces(kPostOfABatch));
    EXPECT_EQ(fixedWidthText(source), withNoBreakSpaces(kTextOfABatch));
}

TEST(ForumText, PostAndTextToAPrecision) {
    // A cap of a million is far out of reach, so this run ends at its goal after 200 battles.
    const FoughtRequest reached = toAPrecision(1'000'000);
    const ForumSource source{&reached, "http://h/x", "."};
    EXPECT_EQ(forumPost(source), withNoBreakSpaces(kPostToAPrecision));
    EXPECT_EQ(fixedWidthText(source), withNoBreakSpaces(kTextToAPrecision));
    // The cap of 150 ends this run short of the goal, at 50 x 3.8415 / 153.8415 = 1.25 points, and
    // the heading has to say so.
    const FoughtRequest most = toAPrecision(150);
    EXPECT_EQ(fixedWidthText({&most, "http://h/x", "."}), withNoBreakSpaces(kTextAtTheMost));
}

// One battle of a report: how it ended in place of the shares, and its own losses.
TEST(ForumText, OneBattleOfAReport) {
    // 3 is the seed and 17 the number of the battle, as the heading shows. The outcome does not
    // hang on either: one laser needs five rounds for five shuttles.
    const BattleReport report = reportBattle(setupFromAddress("sim=1&SH=5&LP2=1"), 3, 17);
    const FoughtRequest fought = reportedRequest(report);
    EXPECT_EQ(fought.tally.runs, 1);
    // The last field makes the heading name battle 17 instead of a count of battles; a tally of
    // one run could not tell which battle it was.
    const ForumSource source{&fought, "http://h/x", ",", 17};
    EXPECT_EQ(forumPost(source), withNoBreakSpaces(kPostOfOneBattle));
    EXPECT_EQ(fixedWidthText(source), withNoBreakSpaces(kTextOfOneBattle));
}

TEST(GroupedNumber, ThreesWithNoBreakSpaces) {
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1000), withNoBreakSpaces("1~000"));
    // The sign stays outside the groups, which are counted from the right: 1, 234 and 567.
    EXPECT_EQ(groupedNumber(-1234567), withNoBreakSpaces("-1~234~567"));
    // The smallest 64-bit value has no positive counterpart in its own type, so negating it before
    // taking the digits would overflow.
    EXPECT_EQ(groupedNumber(INT64_MIN), withNoBreakSpaces("-9~223~372~036~854~775~808"));
}

}  // namespace
}  // namespace tavrel
