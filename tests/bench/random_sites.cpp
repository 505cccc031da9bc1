// Calls random() from two call sites, three times from the first and twice from the second, and
// prints the sum of what it got: the counter preloaded into it must tell the sites apart and hand
// back the C library's values unchanged.

#include <cstdio>
#include <cstdlib>

namespace {

// Out of line and kept apart from any other function (no inlining, and no folding of the two
// identical bodies into one, which -O3 would do), so that each is one call site of its own.
[[gnu::noipa]] long fromFirst() {
    const long v = random();
    asm volatile("" ::
                     : "memory");  // keeps the call from becoming a jump, which would move its site
    return v;
}

[[gnu::noipa]] long fromSecond() {
    const long v = random();
    asm volatile("" ::: "memory");
    return v;
}

}  // namespace

int main() {
    long sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += fromFirst();
    for (int i = 0; i < 2; ++i)
        sum += fromSecond();
    std::printf("%ld\n", sum);
    return 0;
}
