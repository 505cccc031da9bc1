/*
 * Puts a header in front of each block, holding the requested size and the header's length, so
 * that every form of delete can undo an allocation from the pointer alone. Two atomic counters
 * follow the requested bytes, without headers or padding; allocate raises both, release lowers
 * only the current one.
 */
#include "bench/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};

constexpr std::size_t kHeader = 16;  // keeps the block's size; preserves 16-byte alignment

void* allocate(std::size_t n, std::size_t align) {
    const std::size_t header = align > kHeader ? align : kHeader;
    // aligned_alloc wants a size that is a multiple of the alignment, so header plus n is rounded
    // up: 100 bytes aligned to 64 take 192, with the caller's pointer 64 bytes in.
    void* raw = std::aligned_alloc(header, (n + header + header - 1) / header * header);
    if (raw == nullptr)
        throw std::bad_alloc();
    auto* p = static_cast<unsigned char*>(raw) + header;
    reinterpret_cast<std::size_t*>(p)[-1] = n;
    reinterpret_cast<std::size_t*>(p)[-2] = header;
    const std::size_t now = g_current.fetch_add(n) + n;
    std::size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this thread's total is stored or
    // another thread has stored one at least as high.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* ptr) {
    if (ptr == nullptr)
        return;
    auto* p = static_cast<unsigned char*>(ptr);
    const std::size_t n = reinterpret_cast<std::size_t*>(p)[-1];
    const std::size_t header = reinterpret_cast<std::size_t*>(p)[-2];
    g_current.fetch_sub(n);
    // The block starts a header's length below ptr, and free must get that start.
    std::free(p - header);
}

}  // namespace

void* operator new(std::size_t n) {
    return allocate(n, kHeader);
}
void* operator new[](std::size_t n) {
    return allocate(n, kHeader);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace tavrel::bench {

std::size_t heapInUse() {
    return g_current.load();
}

std::size_t heapPeak() {
    return g_peak.load();
}

std::size_t resetHeapPeak() {
    const std::size_t now = g_current.load();
    g_peak.store(now);
    return now;
}

}  // namespace tavrel::bench
