/*
 * Fights one battle with an observer that stores its rounds in a BattleReport, then lays that
 * report out as a wide table, a table by unit type, tab-separated text or JSON. The builders read
 * the report and fight nothing. Sides are indexed 0 for the attacker and 1 for the defender, so
 * side ^ 1 is the opponent. The wide table and the JSON first settle, over all rounds, which types
 * each side had, which keeps their columns and count keys the same from round to round.
 */
#include "simbridge/report.h"

#include <array>
#include <cmath>

#include "simbridge/figures.h"

#include "simbridge/digit_groups.h"

namespace tavrel {

namespace {

// Keeps every round's report as the battle gives it.
class Recorder : public RoundObserver {
  public:
    explicit Recorder(std::vector<RoundReport>& rounds) : m_rounds(rounds) {}
    void roundFought(const RoundReport& report) override { m_rounds.push_back(report); }

  private:
    // Refers to the rounds of the report being built, so the recorder must not outlive that
    // report.
    std::vector<RoundReport>& m_rounds;
};

// The types a side had at the start of any round, in type order.
std::vector<int> typesOf(const BattleReport& report, std::size_t side) {
    std::vector<int> types;
    // With types outside and rounds inside, the list comes out in type order, and the break at the
    // first round with a non-zero count keeps a type from being listed twice. A type present in
    // round 1 and gone by round 3 is still listed.
    for (int t = 1; t <= kTypeCount; ++t)
        for (const RoundReport& round : report.rounds)
            if (round.sides[side].present[static_cast<std::size_t>(t)] != 0) {
                types.push_back(t);
                break;
            }
    return types;
}

// A side's unit code as the page's keys write it: the defender's ends in "2".
std::string codeOf(int type, std::size_t side) {
    return std::string(unitCode[type]) + (side == 1 ? "2" : "");
}

// clang-format off
constexpr std::array<const char*, 2> kSideNames{"Атк", "Обр"};
constexpr std::array<const char*, 2> kSidePrefix{"Атк ", "Обр "};
// In the same order as the values of sideFigures(): reportTable() matches the two by position
// alone, so a change to one needs the same change to the other.
constexpr std::array<const char*, 5> kSideColumns{
    "выстрелы", "на купол", "без урона", "потери Т", "потери К"};
// clang-format on

std::array<std::int64_t, 5> sideFigures(const SideRound& s) {
    return {static_cast<std::int64_t>(s.shots), static_cast<std::int64_t>(s.domeDrawn),
            static_cast<std::int64_t>(s.noHullDamage), s.lostT, s.lostK};
}

// Each type in types gets a key, even at a zero count, so the caller's list alone decides the
// keys: {"RB2":5,"LP2":0} for two types of side 1.
std::string countsJson(const std::array<std::int32_t, kTypeCount + 1>& counts,
                       const std::vector<int>& types, std::size_t side) {
    std::string json = "{";
    for (const int t : types) {
        // Before the first item the text is just the opening brace, so anything longer means a
        // comma is due.
        if (json.size() > 1)
            json += ',';
        json +=
            "\"" + codeOf(t, side) + "\":" + std::to_string(counts[static_cast<std::size_t>(t)]);
    }
    return json + "}";
}

// The units a type destroyed, by the other side's codes: "3 RB2 + 1 LP2".
std::string destroyedText(const TypeRound& t, std::size_t side) {
    std::string text;
    // side is the one that fired, so the codes carry the opponent's ending: 0 ^ 1 is 1 and adds
    // the "2", 1 ^ 1 is 0 and adds nothing.
    for (int e = 1; e <= kTypeCount; ++e) {
        const std::int32_t n = t.destroyed[static_cast<std::size_t>(e)];
        if (n == 0)
            continue;
        if (!text.empty())
            text += " + ";
        text += std::to_string(n) + " " + codeOf(e, side ^ 1);
    }
    return text;
}

// Damage as JSON writes it: to 15 significant digits, no exponent.
std::string damageNumber(double value) {
    return formatDecimal(static_cast<Extended>(value), ".");
}

}  // namespace

BattleReport reportBattle(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle,
                          BatchControl* control) {
    BattleReport report;
    report.setup = setup;
    report.seed = seed;
    report.battle = battle;
    Recorder recorder(report.rounds);
    report.result = fightBattle(setup, seed, battle, control, &recorder);
    // A stopped battle may have delivered some rounds already; they are dropped so that part of a
    // battle is not shown as a whole one.
    if (report.result.stopped)
        report.rounds.clear();
    return report;
}

ReportTable reportTable(const BattleReport& report, ReportNumbers numbers) {
    ReportTable table;
    const std::array<std::vector<int>, 2> types{typesOf(report, 0), typesOf(report, 1)};
    // Both lists grow together, so an index means the same column in header and in columns.
    const auto addColumn = [&table](const std::string& header, ReportColumn column) {
        table.header.push_back(header);
        table.columns.push_back(std::move(column));
    };
    addColumn("Раунд", {0, 0, "Раунд"});
    for (std::size_t side = 0; side < 2; ++side) {
        const std::string prefix = kSidePrefix[side];
        // ReportColumn counts sides from 1, because 0 there marks the round column.
        const int sideNumber = static_cast<int>(side) + 1;
        for (const int t : types[side]) {
            addColumn(prefix + codeOf(t, side) + " было", {sideNumber, t, "было"});
            addColumn(prefix + codeOf(t, side) + " уничтожено", {sideNumber, t, "уничтожено"});
        }
        for (const char* column : kSideColumns)
            addColumn(prefix + column, {sideNumber, 0, column});
    }
    const auto text = [numbers](std::int64_t value) {
        return numbers == ReportNumbers::Grouped ? groupedInteger(value) : std::to_string(value);
    };
    // The cells must follow the order in which the header was built. A side with 2 types takes 2 *
    // 2 + 5 = 9 columns, so two such sides and the round make 19.
    for (const RoundReport& round : report.rounds) {
        std::vector<std::string> row{std::to_string(round.round)};
        for (std::size_t side = 0; side < 2; ++side) {
            const SideRound& s = round.sides[side];
            // A type already gone by this round still gets its two cells; without them the rest of
            // the row would slide under the wrong headers.
            for (const int t : types[side]) {
                row.push_back(text(s.present[static_cast<std::size_t>(t)]));
                row.push_back(text(s.destroyed[static_cast<std::size_t>(t)]));
            }
            for (const std::int64_t value : sideFigures(s))
                row.push_back(text(value));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Unlike reportTable(), this leaves columns empty and fills only header and rows, and a type
// absent at a round's start has no row, so the number of rows can differ between rounds.
ReportTable reportTypeTable(const BattleReport& report) {
    ReportTable table;
    table.header = {"Раунд",     "Сторона",    "Тип",          "выстрелы", "повторы",  "на купол",
                    "без урона", "урон щитам", "урон корпусу", "потеряно", "уничтожил"};
    for (const RoundReport& round : report.rounds) {
        for (std::size_t side = 0; side < 2; ++side) {
            const SideRound& s = round.sides[side];
            for (int t = 1; t <= kTypeCount; ++t) {
                const auto i = static_cast<std::size_t>(t);
                if (s.present[i] == 0)
                    continue;
                const TypeRound& type = s.byType[i];
                // s.destroyed holds what this side lost of the type, type.destroyed what the type
                // shot down; the two are easily swapped. std::llrint follows the current rounding
                // mode, by default to nearest with halves to even: 2.5 gives 2 and 3.5 gives 4.
                table.rows.push_back({std::to_string(round.round), kSideNames[side],
                                      codeOf(t, side), std::to_string(type.shots),
                                      std::to_string(type.repeats), std::to_string(type.domeDrawn),
                                      std::to_string(type.noHullDamage),
                                      std::to_string(std::llrint(type.shieldDamage)),
                                      std::to_string(std::llrint(type.hullDamage)),
                                      std::to_string(s.destroyed[i]), destroyedText(type, side)});
            }
        }
    }
    return table;
}

// Cells are written as they are, without quoting, so a cell must hold no tab or line break of its
// own. An empty last cell, as for a type that destroyed nothing, leaves its line ending in a tab
// before the "\n".
std::string tabSeparated(const ReportTable& table) {
    std::string text;
    auto addLine = [&text](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += '\t';
            text += cells[i];
        }
        text += '\n';
    };
    addLine(table.header);
    for (const auto& row : table.rows)
        addLine(row);
    return text;
}

std::string reportJson(const BattleReport& report) {
    const std::array<std::vector<int>, 2> types{typesOf(report, 0), typesOf(report, 1)};
    std::string json = "{\"seed\":" + std::to_string(report.seed) +
                       ",\"battle\":" + std::to_string(report.battle) +
                       ",\"rounds_fought\":" + std::to_string(report.result.rounds) +
                       ",\"outcome\":" + std::to_string(report.result.outcome) + ",\"rounds\":[";
    // A stopped battle has no rounds, so the array is then written as [].
    for (std::size_t r = 0; r < report.rounds.size(); ++r) {
        const RoundReport& round = report.rounds[r];
        json += (r ? ",{" : "{");
        json += "\"round\":" + std::to_string(round.round);
        for (std::size_t side = 0; side < 2; ++side) {
            const SideRound& s = round.sides[side];
            json += side == 0 ? ",\"attacker\":{" : ",\"defender\":{";
            // These two objects use the side's types over the whole battle, zeros included, while
            // "by_type" below lists just those present at this round's start.
            json += "\"present\":" + countsJson(s.present, types[side], side);
            json += ",\"destroyed\":" + countsJson(s.destroyed, types[side], side);
            json += ",\"shots\":" + std::to_string(s.shots);
            json += ",\"dome_drawn\":" + std::to_string(s.domeDrawn);
            json += ",\"no_hull_damage\":" + std::to_string(s.noHullDamage);
            json += ",\"lost_t\":" + std::to_string(s.lostT);
            json += ",\"lost_k\":" + std::to_string(s.lostK);
            json += ",\"by_type\":{";
            // A flag, not the loop's position, decides the comma, because the side's first type
            // may be absent in this round and skipped.
            bool first = true;
            for (const int t : types[side]) {
                const auto i = static_cast<std::size_t>(t);
                if (s.present[i] == 0)
                    continue;
                const TypeRound& type = s.byType[i];
                json += (first ? "\"" : ",\"") + codeOf(t, side) + "\":{";
                first = false;
                json += "\"shots\":" + std::to_string(type.shots);
                json += ",\"repeats\":" + std::to_string(type.repeats);
                json += ",\"dome_drawn\":" + std::to_string(type.domeDrawn);
                json += ",\"no_hull_damage\":" + std::to_string(type.noHullDamage);
                json += ",\"shield_damage\":" + damageNumber(type.shieldDamage);
                json += ",\"hull_damage\":" + damageNumber(type.hullDamage);
                json += ",\"lost\":" + std::to_string(s.destroyed[i]);
                // Here the keys are limited to the enemy types this type did destroy, so the list
                // is made anew for each entry; with none destroyed the object is {}.
                std::vector<int> enemies;
                for (int e = 1; e <= kTypeCount; ++e)
                    if (type.destroyed[static_cast<std::size_t>(e)] != 0)
                        enemies.push_back(e);
                json += ",\"destroyed\":" + countsJson(type.destroyed, enemies, side ^ 1) + "}";
            }
            // Closes "by_type" and then the side.
            json += "}}";
        }
        json += "}";
    }
    return json + "]}";
}

}  // namespace tavrel
