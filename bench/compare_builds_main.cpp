// The driver of bench/compare_builds: the old and the new engine fight the same battle sets in
// turns, which of the two goes first alternating, and the ratio new / old of each turn is kept.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" double fight_old(const char* kind, double scale, int battles, std::uint64_t seed);
extern "C" double fight_new(const char* kind, double scale, int battles, std::uint64_t seed);

namespace {

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

}  // namespace

// compare_builds_main KIND SCALE BATTLES ROUNDS
int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s kind scale battles rounds\n", argv[0]);
        return 2;
    }
    const char* kind = argv[1];
    const double scale = std::atof(argv[2]);
    const int battles = std::atoi(argv[3]);
    const int rounds = std::atoi(argv[4]);
    std::vector<double> before, after, ratio;
    for (int r = 0; r < rounds; ++r) {
        // Five battle sets in turn, each fought by both.
        const std::uint64_t seed = 20240607 + 1000 * static_cast<std::uint64_t>(r % 5);
        double o = 0, n = 0;
        if (r % 2 == 0) {
            o = fight_old(kind, scale, battles, seed);
            n = fight_new(kind, scale, battles, seed);
        } else {
            n = fight_new(kind, scale, battles, seed);
            o = fight_old(kind, scale, battles, seed);
        }
        if (o < 0 || n < 0) {
            std::fprintf(stderr, "no kind %s\n", kind);
            return 2;
        }
        before.push_back(o);
        after.push_back(n);
        ratio.push_back(n / o);
    }
    std::printf("%-8s %-6g %10.2f %10.2f %8.3f %8.3f %8.3f\n", kind, scale, quantile(before, 0.5),
                quantile(after, 0.5), quantile(ratio, 0.5), quantile(ratio, 0.25),
                quantile(ratio, 0.75));
    return 0;
}
