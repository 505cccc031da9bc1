// Preloaded into a peer simulator (LD_PRELOAD) to count its calls of random(): the peer prints
// no shot count, and it makes one such call per target choice.
//
//   LD_PRELOAD=<dir>/bench/librandom_count.so RANDOM_COUNT_FILE=calls.txt <peer> ...
//
// The count is appended to RANDOM_COUNT_FILE (or printed to stderr) when the process ends.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long long g_calls = 0;
long (*g_random)() = nullptr;

[[gnu::destructor]] void report() {
    const char* path = std::getenv("RANDOM_COUNT_FILE");
    std::FILE* out = path != nullptr ? std::fopen(path, "a") : stderr;
    if (out == nullptr)
        return;
    std::fprintf(out, "%llu\n", g_calls);
    if (out != stderr)
        std::fclose(out);
}

}  // namespace

extern "C" long random() noexcept {
    if (g_random == nullptr)
        g_random = reinterpret_cast<long (*)()>(dlsym(RTLD_NEXT, "random"));
    ++g_calls;
    return g_random();
}
