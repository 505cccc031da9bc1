#pragma once

// The look-ahead both fast paths share: shots foreseen from the generator's coming words, the
// kills they foresee, the kills made, and the searches that run side by side.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "engine/alive_set.h"
#include "engine/bits.h"

namespace tavrel::lookahead {

// A shot still to come as the look-ahead sees it: what it expects the shot to draw and hit.
// Each draw is kept with its bound and the words it used, so that the real shot can take it
// over when it makes the same draw at the same place.
struct Foreseen {
    std::uint64_t at = 0;                               // generator position of its target draw
    std::uint32_t shooter = 0, group = 0;               // the unit firing it and its group
    std::uint32_t units = 0, k = 0, kWords = 0;         // the target draw: bound, value, words
    std::uint32_t explodeBound = 0, r = 0, rWords = 0;  // the explosion draw; rWords 0: none
    std::uint32_t rapidBound = 0, rapid = 0, rapidWords = 0;  // the rapid-fire draw; 0: none
    std::uint32_t slot = 0;      // a target candidate, close to the real target
    std::uint32_t rank = 0;      // living units before that slot when it was found
    std::uint32_t killMark = 0;  // units destroyed in this stretch by then
    bool sure = false;           // expected to destroy its target whatever the target's state
    bool again = false;          // expected to let the shooter fire again
};

// Shots foreseen at most; the ring is refilled half at a time (fireAhead, step 2).
inline constexpr std::uint32_t kLookAhead = 8;
// Units destroyed recently, newest last; enough for every loss while a forecast waits.
inline constexpr std::uint32_t kKillLog = 16;
static_assert(kLookAhead <= kKillLog && (kKillLog & (kKillLog - 1)) == 0);
inline constexpr std::uint32_t kRingMask = (1u << kLookAhead) - 1;

// The k-th living unit, found from a candidate slot that had `rank` living units before it when
// `killMark` units had been destroyed: those destroyed since then that lay before it are taken
// off. Most targets are the candidate or a neighbour in its 64-slot word; a search finds the
// others.
[[gnu::always_inline]] inline std::uint32_t locateFrom(
    const AliveSet& alive, const std::array<std::uint32_t, kKillLog>& killLog, std::uint32_t kills,
    std::uint32_t k, std::uint32_t slot, std::uint32_t rank, std::uint32_t killMark) {
    std::uint32_t before = rank;
    for (std::uint32_t i = killMark; i != kills; ++i)
        before -= killLog[i % kKillLog] < slot ? 1u : 0u;
    const std::uint64_t bits = alive.word(slot / 64);
    const std::uint32_t bit = slot % 64;
    if (const std::uint32_t further = k - before; k >= before && further < 4) {
        // The living unit `further` places on from the first at or after the candidate.
        std::uint64_t ahead = bits >> bit;
        for (std::uint32_t j = 0; j < further; ++j)
            ahead &= ahead - 1;
        if (ahead != 0)
            return slot + static_cast<std::uint32_t>(std::countr_zero(ahead));
    } else if (before - k == 1) {
        // The last living unit before the candidate.
        const std::uint64_t behind = bits & ((std::uint64_t{1} << bit) - 1);
        if (behind != 0)
            return slot - bit + 63 - static_cast<std::uint32_t>(std::countl_zero(behind));
    }
    return alive.selectNear(k, slot);
}

// A forecast's target candidate once select() has found the k-th living unit: units the
// forecast destroys before this shot still stand in the bitmap, so the target is about as many
// living units further on as there are such kills (the `waiting` pending ones from pendingHead
// on) up to here. They are counted without a branch on each of them. Gives the candidate's rank.
[[gnu::always_inline]] inline std::uint32_t stepPastPending(
    const AliveSet& alive, const std::array<std::uint32_t, kLookAhead>& pending,
    std::uint32_t pendingHead, std::uint32_t waiting, std::uint32_t k, std::uint32_t& slot) {
    if (waiting == 0)
        return k;
    const std::uint32_t run = (1u << waiting) - 1;
    const std::uint32_t first = pendingHead % kLookAhead;
    const std::uint32_t mask = ((run << first) | (run >> (kLookAhead - first))) & kRingMask;
    std::uint32_t before = 0;
    for (std::uint32_t i = 0; i < kLookAhead; ++i)
        before |= static_cast<std::uint32_t>(pending[i] <= slot) << i;
    const std::uint32_t skip = bits::popcount(mask & before);
    if (skip == 0)
        return k;
    const std::uint32_t rank = std::min(k + skip, alive.size() - 1);
    slot = alive.selectNear(rank, slot);
    return rank;
}

// The bookkeeping of one stretch that both look-ahead paths keep over their own kind of entry: the
// ring of foreseen shots, the targets of the kills they foresee, and the log of kills made.
template <class Entry>
struct LookAhead {
    std::array<Entry, kLookAhead> ring;
    std::uint32_t head = 0, tail = 0;
    std::array<std::uint32_t, kLookAhead> pending{};  // targets of the foreseen kills, in order
    std::uint32_t pendingHead = 0, pendingTail = 0;
    std::array<std::uint32_t, kKillLog> killLog{};  // slots destroyed, by kill count
    std::uint32_t kills = 0;

    // Every forecast is dropped: the real shots went another way.
    void restart() { head = tail = pendingHead = pendingTail = 0; }
    bool empty() const { return head == tail; }
    const Entry& front() const { return ring[head % kLookAhead]; }
    const Entry& pop() { return ring[head++ % kLookAhead]; }
    // Foreseen kills whose shots are still to come.
    std::uint32_t waiting() const { return pendingTail - pendingHead; }
    void foreseeKill(std::uint32_t slot) { pending[pendingTail++ % kLookAhead] = slot; }
    void logKill(std::uint32_t slot) { killLog[kills++ % kKillLog] = slot; }

    // The k-th living unit, from the candidate of the shot's entry.
    std::uint32_t locate(const AliveSet& alive, std::uint32_t k, const Entry& e) const {
        return locateFrom(alive, killLog, kills, k, e.slot, e.rank, e.killMark);
    }
    // The candidate past the foreseen kills (stepPastPending); gives its rank.
    std::uint32_t stepPast(const AliveSet& alive, std::uint32_t waitingThen, std::uint32_t k,
                           std::uint32_t& slot) const {
        return stepPastPending(alive, pending, pendingHead, waitingThen, k, slot);
    }

    // Refills the ring once half of it is used, in one batch: back to back, the forecasts'
    // searches (run by `search` at the end) do not wait for one another, where one per shot
    // would each wait behind a whole shot.
    template <class Forecast, class Search>
    [[gnu::always_inline]] void topUp(Forecast forecast, Search search) {
        if (tail - head > kLookAhead / 2)
            return;
        while (tail - head < kLookAhead && forecast(ring[tail % kLookAhead]))
            ++tail;
        search();
    }
};

// The target draws k of `count` entries (entry(i) gives the i-th), each answered with its slot,
// the searches four side by side so that their loads overlap.
template <class EntryAt>
[[gnu::always_inline]] inline void searchSideBySide(const AliveSet& alive, std::uint32_t count,
                                                    EntryAt entry) {
    for (std::uint32_t i = 0; i < count; i += 4) {
        std::array<std::uint32_t, 4> k{};
        for (std::uint32_t j = 0; j < 4 && i + j < count; ++j)
            k[j] = entry(i + j).k;
        alive.selectMany(k);
        for (std::uint32_t j = 0; j < 4 && i + j < count; ++j)
            entry(i + j).slot = k[j];
    }
}

}  // namespace tavrel::lookahead
