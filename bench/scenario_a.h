#pragma once

// Scenario A of the engine benchmarks: a million fighters against a wall of defences behind both
// domes; scaled, every count but the domes' is multiplied by `scale` (bench/compare_peer gives the
// peer the same). Counts only, indexed by unit type, so that any build's engine can take them.

#include "bench/battle_kinds.h"

namespace tavrel::bench {

template <class Counts>
void scenarioACounts(double scale, Counts& attacker, Counts& defender) {
    KindLevels levels1, levels2;
    battleKind("A", scale, levels1, levels2, attacker, defender);
}

}  // namespace tavrel::bench
