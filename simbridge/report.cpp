#include "simbridge/report.h"

#include <array>

#include "simbridge/digit_groups.h"

namespace tavrel {

namespace {

// Keeps every round's report as the battle gives it.
class Recorder : public RoundObserver {
  public:
    explicit Recorder(std::vector<RoundReport>& rounds) : m_rounds(rounds) {}
    void roundFought(const RoundReport& report) override { m_rounds.push_back(report); }

  private:
    std::vector<RoundReport>& m_rounds;
};

// The types a side had at the start of any round, in type order.
std::vector<int> typesOf(const BattleReport& report, std::size_t side) {
    std::vector<int> types;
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
constexpr std::array<const char*, 2> kSidePrefix{"Атк ", "Обр "};
constexpr std::array<const char*, 5> kSideColumns{
    "выстрелы", "на купол", "без урона", "потери Т", "потери К"};
// clang-format on

std::array<std::int64_t, 5> sideFigures(const SideRound& s) {
    return {static_cast<std::int64_t>(s.shots), static_cast<std::int64_t>(s.domeDrawn),
            static_cast<std::int64_t>(s.noHullDamage), s.lostT, s.lostK};
}

std::string countsJson(const std::array<std::int32_t, kTypeCount + 1>& counts,
                       const std::vector<int>& types, std::size_t side) {
    std::string json = "{";
    for (const int t : types) {
        if (json.size() > 1)
            json += ',';
        json +=
            "\"" + codeOf(t, side) + "\":" + std::to_string(counts[static_cast<std::size_t>(t)]);
    }
    return json + "}";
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
    if (report.result.stopped)
        report.rounds.clear();
    return report;
}

ReportTable reportTable(const BattleReport& report, ReportNumbers numbers) {
    ReportTable table;
    const std::array<std::vector<int>, 2> types{typesOf(report, 0), typesOf(report, 1)};
    const auto addColumn = [&table](const std::string& header, ReportColumn column) {
        table.header.push_back(header);
        table.columns.push_back(std::move(column));
    };
    addColumn("Раунд", {0, 0, "Раунд"});
    for (std::size_t side = 0; side < 2; ++side) {
        const std::string prefix = kSidePrefix[side];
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
    for (const RoundReport& round : report.rounds) {
        std::vector<std::string> row{std::to_string(round.round)};
        for (std::size_t side = 0; side < 2; ++side) {
            const SideRound& s = round.sides[side];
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
    for (std::size_t r = 0; r < report.rounds.size(); ++r) {
        const RoundReport& round = report.rounds[r];
        json += (r ? ",{" : "{");
        json += "\"round\":" + std::to_string(round.round);
        for (std::size_t side = 0; side < 2; ++side) {
            const SideRound& s = round.sides[side];
            json += side == 0 ? ",\"attacker\":{" : ",\"defender\":{";
            json += "\"present\":" + countsJson(s.present, types[side], side);
            json += ",\"destroyed\":" + countsJson(s.destroyed, types[side], side);
            json += ",\"shots\":" + std::to_string(s.shots);
            json += ",\"dome_drawn\":" + std::to_string(s.domeDrawn);
            json += ",\"no_hull_damage\":" + std::to_string(s.noHullDamage);
            json += ",\"lost_t\":" + std::to_string(s.lostT);
            json += ",\"lost_k\":" + std::to_string(s.lostK) + "}";
        }
        json += "}";
    }
    return json + "]}";
}

}  // namespace tavrel
