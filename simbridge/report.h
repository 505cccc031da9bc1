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
// its losses in the first and the second resource. All cells are plain integers.
struct ReportTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

ReportTable reportTable(const BattleReport& report);

// The table as tab-separated lines, the header first, each line ending in "\n" (UTF-8).
std::string tabSeparated(const ReportTable& table);

// The report as one JSON object on one line: seed, battle, rounds fought, outcome, and per round
// each side's units present and destroyed by code (the types the side had), its shots, the
// shots drawn by a dome, those without hull damage, and its losses.
std::string reportJson(const BattleReport& report);

}  // namespace tavrel
