/*
 * Checks the translation between a BattleSetup and the keys of a web address, in both directions.
 * Reading goes from the address through splitParams and a ParamList to readSetup; writing goes
 * through setupQuery, whose keys reopenAddress and shareLink put behind a prefix. The round-trip
 * cases join the two, with expectSameSetup comparing what comes back. The attacker has no count
 * for type 11 or for types above 15, so a set-up meant to survive the trip must leave those at
 * zero.
 */
#include "simbridge/page_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/levels.h"
#include "tests/support/naming.h"
#include "tests/support/setups.h"

namespace tavrel {
namespace {

using fixtures::combatLevels;
using fixtures::makeSetup;

// Every level different and every type of both sides present with a count of its own, so a key
// read into the wrong field or type shows.
BattleSetup everyType() {
    BattleSetup setup;
    // The order is attack, hull, shield, drive1, drive2, drive3. The tens digit gives the side and
    // the last digit the field, so 23 is the defender's shield.
    setup.tech.attacker = Technology{11, 12, 13, 14, 15, 16};
    setup.tech.defender = Technology{21, 22, 23, 24, 25, 26};
    for (int t = 1; t <= kTypeCount; ++t) {
        // Writing gives the other attacker types no key and reading leaves them at 0, so a count
        // there would make the round trip fail.
        if (t != 11 && t <= 15)
            setup.attackerCounts[t] = 100 + t;
        setup.defenderCounts[t] = 200 + t;
    }
    return setup;
}

// EXPECT does not stop at the first difference, so one run lists each field that went astray.
void expectSameSetup(const BattleSetup& actual, const BattleSetup& expected) {
    for (int side = 1; side <= 2; ++side) {
        const Technology& a = actual.tech.side(side);
        const Technology& e = expected.tech.side(side);
        EXPECT_EQ(a.attack, e.attack) << "side " << side;
        EXPECT_EQ(a.hull, e.hull) << "side " << side;
        EXPECT_EQ(a.shield, e.shield) << "side " << side;
        EXPECT_EQ(a.drive1, e.drive1) << "side " << side;
        EXPECT_EQ(a.drive2, e.drive2) << "side " << side;
        EXPECT_EQ(a.drive3, e.drive3) << "side " << side;
    }
    for (int t = 1; t <= kTypeCount; ++t) {
        EXPECT_EQ(actual.attackerCounts[t], expected.attackerCounts[t]) << "side 1 " << unitCode[t];
        EXPECT_EQ(actual.defenderCounts[t], expected.defenderCounts[t]) << "side 2 " << unitCode[t];
    }
}

// ---- Reading the keys ------------------------------------------------------------------------

ParamList listOf(const std::string& address) {
    // splitParams gives the last entry first and a lookup takes the first match, which is how a
    // later key beats an earlier one.
    ParamList list;
    list.replace(splitParams(address, "&"));
    return list;
}

TEST(ReadSetup, TechnologyKeysOfBothSides) {
    // The piece p?q=0 takes the head position, where an entry is not found by its plain key;
    // without it attack=1 would be lost.
    const BattleSetup s = readSetup(listOf(
        "p?q=0&attack=1&br=2&shield=3&B=4&A=5&P=6&attack2=7&br2=8&shield2=9&B2=10&A2=11&P2=12"));
    const Technology& a = s.tech.attacker;
    const Technology& d = s.tech.defender;
    EXPECT_EQ((std::vector{a.attack, a.hull, a.shield, a.drive1, a.drive2, a.drive3}),
              (std::vector{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ((std::vector{d.attack, d.hull, d.shield, d.drive1, d.drive2, d.drive3}),
              (std::vector{7, 8, 9, 10, 11, 12}));
}

TEST(ReadSetup, AttackerHasNoDronesDefencesOrDomes) {
    // Every code on both sides, with a value that tells type and side apart.
    std::string address = "p?q=0";
    for (int t = 1; t <= kTypeCount; ++t) {
        // Appended piece by piece: GCC 12 reports a false overlap for "literal" + std::string.
        address.append("&").append(unitCode[t]).append("=").append(std::to_string(t * 10 + 1));
        address.append("&").append(unitCode[t]).append("2=").append(std::to_string(t * 10 + 2));
    }
    const BattleSetup s = readSetup(listOf(address));
    const std::vector<int> attackerTypes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    for (int t = 1; t <= kTypeCount; ++t) {
        const bool allowed =
            std::find(attackerTypes.begin(), attackerTypes.end(), t) != attackerTypes.end();
        // A forbidden key is dropped without disturbing the rest: type 16 arrives as 161 for the
        // attacker and must read 0, while its defender key still gives 162.
        EXPECT_EQ(s.attackerCounts[t], allowed ? t * 10 + 1 : 0) << unitCode[t];
        EXPECT_EQ(s.defenderCounts[t], t * 10 + 2) << unitCode[t] << "2";
    }
}

TEST(ReadSetup, SimMustBeExactlyOne) {
    EXPECT_TRUE(isSimulationRequest(listOf("p?q=0&sim=1")));
    EXPECT_TRUE(isSimulationRequest(listOf("sim=1&SH=5")));  // the head entry is SIM=1
    // The text after "=" has to be the single character 1. Comparing numbers would not do, since
    // the integer reader skips a leading space and would take " 1" for 1. In p?sim=1 the head
    // entry's name is P?SIM, so it does not count either.
    for (const char* address : {"p?q=0", "p?q=0&sim=", "p?q=0&sim=01", "p?sim=1&SH=5",
                                "p?q=0&sim=2", "p?q=0&sim= 1", "p?q=0&sim=1x", "p?q=0&sim"})
        EXPECT_FALSE(isSimulationRequest(listOf(address))) << address;
}

// ---- Writing the keys ----------------------------------------------------------------------

// A set-up and the query of its keys.
struct QueryCase {
    const char* name;
    BattleSetup setup;
    std::string query;
};

void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupQuery : public ::testing::TestWithParam<QueryCase> {};

TEST_P(SetupQuery, ListsTheKeysThatAreSet) {
    EXPECT_EQ(setupQuery(GetParam().setup), GetParam().query);
}

// Zero is not written: the defender's last two levels are 0, so A2 and P2 are absent. Counts come
// out by type number whatever order they are given in, so {13, 500}, {1, 3} becomes SH=3&KLS=500.
// Negative values do get a key, down to the least 32-bit integer.
INSTANTIATE_TEST_SUITE_P(
    SetUps, SetupQuery,
    ::testing::Values(
        QueryCase{"empty", BattleSetup{}, ""},
        QueryCase{"formOrderAttackerFirst",
                  makeSetup(Technology{10, 9, 8, 7, 6, 5}, Technology{1, 2, 3, 4, 0, 0},
                            {{13, 500}, {1, 3}}, {{16, 1000}, {12, 400}}),
                  "attack=10&br=9&shield=8&B=7&A=6&P=5&SH=3&KLS=500&"
                  "attack2=1&br2=2&shield2=3&B2=4&RR2=400&RB2=1000"},
        QueryCase{"negativeAndExtremeValues",
                  makeSetup(Technology{-1, 0, 0, 0, 0, INT32_MAX}, Technology{}, {{5, INT32_MIN}},
                            {{22, -7}}),
                  "attack=-1&P=2147483647&KORV=-2147483648&MK2=-7"},
        QueryCase{"attackerForbiddenTypesHaveNoKey",
                  makeSetup(Technology{}, Technology{},
                            {{11, 1}, {16, 2}, {17, 3}, {22, 4}, {23, 5}}, {{11, 1}, {16, 2}}),
                  "ED2=1&RB2=2"}),
    fixtures::ByName());

TEST(SetupQuery, EveryTypeInTypeOrder) {
    std::string expected = "attack=11&br=12&shield=13&B=14&A=15&P=16";
    for (int t = 1; t <= kTypeCount; ++t)
        if (t != 11 && t <= 15)
            expected += "&" + std::string(unitCode[t]) + "=" + std::to_string(100 + t);
    expected += "&attack2=21&br2=22&shield2=23&B2=24&A2=25&P2=26";
    for (int t = 1; t <= kTypeCount; ++t)
        expected += "&" + std::string(unitCode[t]) + "2=" + std::to_string(200 + t);
    EXPECT_EQ(setupQuery(everyType()), expected);
}

// The offline page fills its fields from its own address with the handler's reader, so reading
// the reopening address back must give the set-up, and it must not ask for a battle.
struct ReopenCase {
    const char* name;
    BattleSetup setup;
};

void PrintTo(const ReopenCase& c, std::ostream* os) {
    *os << c.name;
}

class ReopenAddress : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(ReopenAddress, ReadsBackAsTheSetupWithoutFighting) {
    // The prefix brings items of its own, such as version and checksum, which the reader must pass
    // over, and ends in "&" so that the first key starts a new item.
    const std::string prefix =
        "127.0.0.1:5123/simoffline/?qqq=1&version=5&random=4711&checksum=ABCDEF&";
    const std::string address = reopenAddress(prefix, GetParam().setup);
    // Searching backwards from position 0 can match only at the start, so 0 means that the address
    // begins with the prefix.
    EXPECT_EQ(address.rfind("http://" + prefix, 0), 0u) << address;

    ParamList params;
    params.replace(splitParams(address, "&"));
    EXPECT_FALSE(isSimulationRequest(params)) << address;
    expectSameSetup(readSetup(params), GetParam().setup);
}

// The limits of a 32-bit integer have to survive printing and parsing, and zero fields have to
// come back as zero from keys that were not written.
INSTANTIATE_TEST_SUITE_P(
    SetUps, ReopenAddress,
    ::testing::Values(ReopenCase{"empty", BattleSetup{}}, ReopenCase{"everyType", everyType()},
                      ReopenCase{"negativeCounts", makeSetup(combatLevels(-3, 0, 0), Technology{},
                                                             {{1, -5}, {13, 1}}, {{23, -1}})},
                      ReopenCase{"extremes",
                                 makeSetup(Technology{INT32_MIN, INT32_MAX, 1, 1, 1, 1},
                                           Technology{}, {{15, INT32_MAX}}, {{9, INT32_MIN}})}),
    fixtures::ByName());

TEST(ReopenAddress, KeysNeverFollowTheQuestionMark) {
    // The first item after "?" is the head entry and is never found by its key.
    const BattleSetup setup = makeSetup(combatLevels(4, 0, 0), Technology{}, {}, {});
    // A prefix ending in "?" gets an "&" before the first key. Without it the head entry would end
    // in ?ATTACK=4 and the attack level would read back as 0.
    EXPECT_EQ(reopenAddress("h/simoffline/?", setup), "http://h/simoffline/?&attack=4");
    EXPECT_EQ(setupFromAddress(reopenAddress("h/simoffline/?", setup)).tech.attacker.attack, 4);
    EXPECT_EQ(reopenAddress("h/simoffline/?qqq=1", setup), "http://h/simoffline/?qqq=1&attack=4");
}

TEST(ShareLink, MakerHostThenFleetSimulatorThenANeutralItemThenKeys) {
    const BattleSetup setup =
        makeSetup(combatLevels(10, 0, 0), Technology{}, {{13, 500}}, {{16, 1000}});
    EXPECT_EQ(shareLink("sim.example.org", setup),
              "http://sim.example.org/fleetsim/?qqq=1&attack=10&KLS=500&RB2=1000");
    // With nothing to write, the link keeps its trailing "&", which splitting discards as an empty
    // piece.
    EXPECT_EQ(shareLink("127.0.0.1:5123", BattleSetup{}), "http://127.0.0.1:5123/fleetsim/?qqq=1&");
    // Read as it is, the link loses no key to the first item after "?".
    expectSameSetup(setupFromAddress(shareLink("sim.example.org", setup)), setup);
}

TEST(SetupFromAddress, ReadsWhatARequestWouldRead) {
    // Later occurrences win, letter case is free, the attacker's defences are ignored.
    const BattleSetup setup = setupFromAddress(
        "http://h/simoffline/?qqq=1&sim=1&kls=5&KLS=7&rb=9&Rb2=3&ATTACK2=-2&shield=x");
    // Fields not set here stay 0, which also covers two inputs: shield=x is no number and reads 0,
    // and rb=9 names type 16, which the attacker may not have.
    BattleSetup expected;
    expected.attackerCounts[13] = 7;
    expected.defenderCounts[16] = 3;
    expected.tech.defender.attack = -2;
    expectSameSetup(setup, expected);
}

}  // namespace
}  // namespace tavrel
