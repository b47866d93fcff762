/*
 * The four block conversions are checked against per-sample casts: widening, guarded widening,
 * narrowing, and narrowing while adding into a float buffer. Values are compared by bit pattern,
 * so NaN, -0.0 and subnormals must match exactly. Every length is run with one extra element past
 * n, which must stay untouched.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "framework/core/SampleBlocks.h"

namespace {

// Samples the passes must carry exactly as the plain conversions do: both
// zeros, subnormals of both widths, the float extremes, values past the
// guard's ceiling, infinities and NaN, between ordinary audio.
std::vector<double> Hostile(int n) {
    const double special[] = {-0.0,
                              1e-40,
                              -4.9e-320,
                              std::numeric_limits<float>::max(),
                              -2.5e6,
                              1e6,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              0.1 + 1e-12,
                              1e300};
    std::vector<double> x(static_cast<size_t>(n));
    // Every third sample (i % 3 == 1) is a special value and the rest are a sine of amplitude 0.7.
    // 1e-40 is subnormal as a float, and -4.9e-320 is subnormal as a double.
    for (int i = 0; i < n; ++i)
        x[size_t(i)] = i % 3 == 1 ? special[(i / 3) % std::size(special)] : 0.7 * std::sin(i * 0.9);
    return x;
}

// This reference guard maps NaN to 0 and clamps anything beyond ±ceiling, infinities included, to
// ±ceiling.
double Guard(double x, double ceiling) {
    if (std::isnan(x)) return 0.0;
    return x > ceiling ? ceiling : x < -ceiling ? -ceiling : x;
}

// Plain equality would fail for NaN against NaN and would let -0.0 equal 0.0, which is why the bit
// patterns are compared instead.
template <class T>
void ExpectSameBits(const std::vector<T>& got, const std::vector<T>& want, int n) {
    using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(std::bit_cast<Bits>(got[size_t(i)]), std::bit_cast<Bits>(want[size_t(i)]))
            << "sample " << i << ": " << got[size_t(i)] << " " << want[size_t(i)];
}

}  // namespace

// Every pass against its per-sample form, bit for bit, at every length that
// leaves a different tail, and never writing past n.
TEST(SampleBlocks, PassesMatchThePlainConversions) {
    for (int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 31, 517}) {
        SCOPED_TRACE(n);
        // Building n + 1 samples gives index n as a sentinel. The outputs start at 5.0, and added
        // starts at held, so any write past n shows up as a mismatch at n.
        const std::vector<double> wide = Hostile(n + 1);
        std::vector<float> narrow(wide.begin(), wide.end());
        std::vector<float> held(static_cast<size_t>(n + 1));
        for (int i = 0; i <= n; ++i) held[size_t(i)] = static_cast<float>(0.25 - 0.01 * i);
        // The ceiling equals the special value 1e6, so that edge passes unchanged, while -2.5e6,
        // float max, 1e300 (infinity as a float) and the infinities are clamped.
        const double ceiling = 1e6;

        std::vector<double> widened(size_t(n + 1), 5.0), guarded(size_t(n + 1), 5.0);
        std::vector<double> wantWidened(size_t(n + 1), 5.0), wantGuarded(size_t(n + 1), 5.0);
        std::vector<float> narrowed(size_t(n + 1), 5.0f), added = held;
        std::vector<float> wantNarrowed(size_t(n + 1), 5.0f), wantAdded = held;
        for (int i = 0; i < n; ++i) {
            wantWidened[size_t(i)] = narrow[size_t(i)];
            // The guard sees the float input after it has been widened to double.
            wantGuarded[size_t(i)] = Guard(narrow[size_t(i)], ceiling);
            wantNarrowed[size_t(i)] = static_cast<float>(wide[size_t(i)]);
            // The sum is formed in double and then rounded to float once, and the block pass must
            // match that.
            wantAdded[size_t(i)] = static_cast<float>(held[size_t(i)] + wide[size_t(i)]);
        }
        vexil::WidenBlock(narrow.data(), widened.data(), n);
        vexil::WidenGuardedBlock(narrow.data(), guarded.data(), n, ceiling);
        vexil::NarrowBlock(wide.data(), narrowed.data(), n);
        vexil::NarrowAddBlock(wide.data(), added.data(), n);
        ExpectSameBits(widened, wantWidened, n + 1);
        ExpectSameBits(guarded, wantGuarded, n + 1);
        ExpectSameBits(narrowed, wantNarrowed, n + 1);
        ExpectSameBits(added, wantAdded, n + 1);
    }
}
