// Preloaded into a peer simulator (LD_PRELOAD) to count its calls of random() by call site: the
// peer prints no shot count, and one of its call sites makes the target choices, one call a shot,
// while others make further draws (an explosion test for a damaged target, for one), which are
// not shots.
//
//   LD_PRELOAD=<dir>/bench/librandom_count.so RANDOM_COUNT_FILE=calls.txt <peer> ...
//
// When the process ends, one line per call site is appended to RANDOM_COUNT_FILE (or printed to
// stderr): the site as its object's file name and the offset of the return address in it, which
// stays the same from run to run whatever address the object is loaded at, and the calls made
// there. Sites beyond the first kMaxSites are counted together on a line of their own, "other".

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMaxSites = 32;

// The return addresses seen so far and their calls, in the order first seen.
std::array<const void*, kMaxSites> g_sites{};
std::array<unsigned long long, kMaxSites> g_calls{};
int g_siteCount = 0;
unsigned long long g_otherCalls = 0;
long (*g_random)() = nullptr;

[[gnu::destructor]] void report() {
    const char* path = std::getenv("RANDOM_COUNT_FILE");
    std::FILE* out = path != nullptr ? std::fopen(path, "a") : stderr;
    if (out == nullptr)
        return;
    for (int i = 0; i < g_siteCount; ++i) {
        Dl_info info{};
        const void* site = g_sites[static_cast<std::size_t>(i)];
        const bool known = dladdr(site, &info) != 0 && info.dli_fname != nullptr;
        const auto base = known ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : 0;
        std::fprintf(out, "%s+%#llx %llu\n", known ? info.dli_fname : "?",
                     static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(site) - base),
                     g_calls[static_cast<std::size_t>(i)]);
    }
    if (g_otherCalls > 0)
        std::fprintf(out, "other %llu\n", g_otherCalls);
    if (out != stderr)
        std::fclose(out);
}

// Plain counters: compare_peer runs the peer as one process of one thread (-f 0).
void count(const void* site) {
    for (int i = 0; i < g_siteCount; ++i) {
        if (g_sites[static_cast<std::size_t>(i)] == site) {
            ++g_calls[static_cast<std::size_t>(i)];
            return;
        }
    }
    if (g_siteCount == kMaxSites) {
        ++g_otherCalls;
        return;
    }
    g_sites[static_cast<std::size_t>(g_siteCount)] = site;
    g_calls[static_cast<std::size_t>(g_siteCount++)] = 1;
}

}  // namespace

extern "C" long random() noexcept {
    if (g_random == nullptr)
        g_random = reinterpret_cast<long (*)()>(dlsym(RTLD_NEXT, "random"));
    count(__builtin_return_address(0));
    return g_random();
}
