#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/battle.h"
#include "engine/random.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"

namespace tavrel {

// What the window does with a navigation of the simulator browser after the handler has seen it.
enum class RequestKind {
    NotARequest,  // let the navigation go on; nothing was run or changed but the parameter list
    Simulated,    // cancel the navigation and run the statements in the page, in order
    Refused,      // cancel the navigation, run nothing, show the refusal message
};

// The handler's answer for one navigation.
struct RequestResult {
    RequestKind kind = RequestKind::NotARequest;
    std::vector<std::string> statements;  // 13 element statements, then 46 showRez calls
    std::string refusal;                  // Russian, UTF-8; set for Refused only
    PageFigures figures;                  // set for Simulated only
    BattleSetup setup;                    // the request's set-up, for Simulated
    Tally tally;                          // the runs behind the figures
    std::uint64_t shots = 0;              // shots fired in all runs
    std::uint64_t draws = 0;              // random draws made in all runs
};

// Handles every navigation of the simulator browser: cuts the address into the parameter list
// and, for a simulation request, loads the battle, fights it and builds the page statements.
// The battle and the generator belong to the caller and live for the whole process.
class SimulationRequestHandler {
  public:
    SimulationRequestHandler(Battle& battle, Random& rng) : m_battle(battle), m_rng(rng) {}

    // address: the navigation address (UTF-8, empty when absent); decimalSeparator: the text put
    // between the whole and the fraction digits of "steps" and the survivor figures; runs: the
    // number of battles fought and averaged (the window fights one). An exception from the battle
    // leaves before the navigation would be cancelled; the parameters and the engine inputs have
    // been written by then.
    RequestResult handle(std::string_view address, std::string_view decimalSeparator,
                         std::int32_t runs = 1);

    // What handle() does before it fights: cuts the address into the parameter list and, for an
    // accepted simulation request, loads the battle's inputs. The result's kind is Simulated for
    // a request still to be fought; it carries the setup then, and never statements.
    RequestResult accept(std::string_view address);

    // The parameter list of the most recent navigation.
    const ParamList& paramList() const { return m_paramList; }

  private:
    Battle& m_battle;
    Random& m_rng;
    ParamList m_paramList;
};

}  // namespace tavrel
