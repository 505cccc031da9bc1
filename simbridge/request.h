#pragma once

// The one road of a request of the simulator page, for the window and the command line alike:
// readRequest() tells what a navigation asks for, and fightRequest() fights an accepted set-up
// and returns everything a caller shows of it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simbridge/batch.h"
#include "simbridge/figures.h"
#include "simbridge/precision.h"
#include "simbridge/request_setup.h"
#include "simbridge/statistics.h"

namespace tavrel {

// What a navigation of the simulator page asks for.
enum class RequestKind {
    NotARequest,  // no battle: the navigation goes on
    Refused,      // a battle that is not fought: the navigation stops and the refusal is shown
    Accepted,     // a battle to fight: the navigation stops and the page waits for the figures
};

struct RequestReading {
    RequestKind kind = RequestKind::NotARequest;
    BattleSetup setup;    // the set-up asked for, when a battle is
    std::string refusal;  // Refused: why, in Russian (UTF-8)
};

// Reads the navigation's address (UTF-8, empty when absent). Fights nothing and keeps nothing.
RequestReading readRequest(std::string_view address);

// What to fight for a request, and how.
struct RequestOrder {
    BattleSetup setup;
    // Battles firstBattle .. firstBattle + runs - 1 of the seed's batch, numbered from 0; each
    // ends as it does in any batch of the seed (runSeed). A request fights the batch from its
    // start; the command line's --battle K fights battle K - 1 alone.
    std::int32_t runs = 1;
    std::int64_t firstBattle = 0;
    // When set, runs is not read: the battles are fought in blocks until the goal is reached or
    // its most battles are fought (nextBlock), from firstBattle on.
    std::optional<PrecisionGoal> precision;
    // Threads to fight on; 0 lets chooseThreads() pick them. The results are the same for any.
    unsigned threads = 0;
    std::uint64_t seed = 0;
    // Goes between the whole and the fraction digits of "steps" in the page statements.
    std::string decimalSeparator = ".";
    // Keep every battle's values for the statistics; a batch from its start only.
    bool keepStatistics = true;
    // Count what each unit type did (TypeTotals). The battles then take the engine's plain path,
    // with the same results.
    bool countByType = false;
};

// A request fought: what was fought and everything that came of it.
struct FoughtRequest {
    BattleSetup setup;
    std::uint64_t seed = 0;
    Tally tally;                                         // the battles fought
    PageFigures figures;                                 // of the tally
    std::vector<std::string> statements;                 // 13 element statements, 46 showRez
    std::shared_ptr<const BattleStatistics> statistics;  // when kept
    std::uint64_t shots = 0;                             // fired in all the battles
    std::uint64_t draws = 0;                             // random draws made in all the battles
    unsigned threads = 0;                                // the threads they were fought on
    // Of a request that counted it: what each unit type did, summed over its battles.
    std::shared_ptr<const TypeTotals> byType;
    // Of a request to a precision: what its battles reached.
    std::optional<PrecisionReached> precision;
    // The control's stop ended the request early: only the tally, shots and draws are set, and
    // they are incomplete.
    bool stopped = false;
};

// Fights the order's battles and works out their figures, statements and statistics. control,
// when given, shows the progress to another thread and takes its stop. The result depends on
// the order's set-up, battles (or precision) and seed only. Throws std::invalid_argument for
// fewer than one battle, a precision goal that validGoal() refuses, or statistics of a batch not
// fought from its start; an exception from a battle (memory exhausted, for example) leaves here.
FoughtRequest fightRequest(const RequestOrder& order, BatchControl* control = nullptr);

}  // namespace tavrel
