#pragma once

#include <cstddef>

// Heap accounting for a whole benchmark program: linking heap_count replaces the global operators
// new and delete with ones that keep the bytes in use and their peak.
namespace tavrel::bench {

// Bytes the program holds on the heap right now.
std::size_t heapInUse();
// The most it held since the last resetHeapPeak.
std::size_t heapPeak();
// Starts a new peak from the bytes in use now, and returns them.
std::size_t resetHeapPeak();

}  // namespace tavrel::bench
