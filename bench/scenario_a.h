#pragma once

// Scenario A of the engine benchmarks: a million fighters against a wall of defences behind both
// domes; scaled, every count but the domes' is multiplied by `scale` (bench/compare_peer gives the
// peer the same). Counts only, indexed by unit type, so that any build's engine can take them.

#include <cmath>
#include <cstdint>

namespace tavrel::bench {

template <class Counts>
void scenarioACounts(double scale, Counts& attacker, Counts& defender) {
    const auto times = [scale](double n) {
        return static_cast<std::int32_t>(std::lround(n * scale));
    };
    attacker = {};
    defender = {};
    attacker[3] = times(1000000);
    defender[16] = times(200000);
    defender[17] = times(100000);
    defender[18] = times(20000);
    defender[19] = times(5000);
    defender[20] = times(5000);
    defender[21] = times(1000);
    defender[22] = 1;
    defender[23] = 1;
}

}  // namespace tavrel::bench
