#pragma once

// Test support: a look at the buffers a Battle keeps between battles. Not for the program.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/battle.h"

namespace tavrel {

// Reads what a Battle holds on to, so that tests can see buffers reused and given back.
struct BattleProbe {
    // Bytes reserved by every per-battle buffer of both sides and the group lists.
    static std::size_t bufferBytes(const Battle& b) {
        std::size_t bytes =
            b.m_cfList.capacity() * sizeof(TCF) + b.m_speedList.capacity() * sizeof(TSpeed);
        for (const Battle::Side& sd : b.m_sides) {
            bytes += sd.groups.capacity() * sizeof(Battle::Group) +
                     sd.cells.capacity() * sizeof(Battle::Cell) + sd.wordGroup.capacity() +
                     sd.alive.bufferBytes();
        }
        return bytes;
    }
    // Calls `hook` with the shot count at every look at the control, until set back to null.
    static void onCheckpoint(Battle& b, std::function<void(std::uint64_t)>* hook) {
        b.m_onCheckpoint = hook;
    }
    // Where a side's units live: the same address after a second battle means no new buffer.
    static const void* unitStorage(const Battle& b, int side) {
        return b.m_sides[static_cast<std::size_t>(side - 1)].cells.data();
    }
};

}  // namespace tavrel
