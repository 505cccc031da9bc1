#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/battle.h"
#include "simbridge/batch.h"
#include "simbridge/figures.h"

namespace tavrel {

// One battle of a seeded batch fought again, round by round.
struct BattleReport {
    BattleSetup setup;  // of the batch
    std::uint64_t seed = 0;
    std::int64_t battle = 0;  // its number in the batch, from 1
    FoughtBattle result;
    std::vector<RoundReport> rounds;  // in order; none when the battle was stopped
};

// Fights battle number battle of the batch of the setup seeded with seed, alone, and keeps the
// report of each of its rounds; the battle ends exactly as it did in the batch.
BattleReport reportBattle(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle,
                          BatchControl* control = nullptr);

// A report laid out as a table: a row per round under a header. The first column is the round;
// then, for the attacker ("Атк") and the defender ("Обр") in turn, two columns for every unit
// type the side had at any round's start (its count then and how many of them were destroyed in
// the round), then its shots, those a dome drew onto itself, those that did no hull damage, and
// its losses in the first and the second resource. The header names each column with its side
// and the type's code as the page's keys write it ("Обр RB2 было"); columns says the same in
// parts, for a reader that heads each side on its own.
struct ReportColumn {
    int side = 0;  // 1 the attacker, 2 the defender; 0 for the round
    int type = 0;  // the unit type a count column counts; 0 for the others
    std::string label;  // what the column holds: "было", "уничтожено", "выстрелы", ...
};

struct ReportTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<ReportColumn> columns;  // one per header cell
};

// How the table's cells write their numbers: plain integers for the tab-separated text and the
// programs that read it, grouped (simbridge/digit_groups.h) for people.
enum class ReportNumbers { Plain, Grouped };

ReportTable reportTable(const BattleReport& report, ReportNumbers numbers = ReportNumbers::Plain);

// What each unit type did, a row per round, side and type present at the round's start: the
// round, "Атк" or "Обр", the type's code as the page's keys write it, its shots, of those the
// rapid-fire repeats, those a dome drew onto itself and those that did no hull damage, the
// shield and hull points they took (to whole points, halves to even), its own units destroyed in
// the round, and the units it destroyed ("3 RB2 + 1 LP2", empty for none).
ReportTable reportTypeTable(const BattleReport& report);

// The table as tab-separated lines, the header first, each line ending in "\n" (UTF-8).
std::string tabSeparated(const ReportTable& table);

// The report as one JSON object on one line: seed, battle, rounds fought, outcome, and per round
// each side's units present and destroyed by code (the types the side had), its shots, the
// shots drawn by a dome, those without hull damage, and its losses; then under "by_type", for
// each of its types present, what reportTypeTable() gives (damage unrounded, the units it
// destroyed by code).
std::string reportJson(const BattleReport& report);

}  // namespace tavrel
