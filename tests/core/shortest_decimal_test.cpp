// SPDX-License-Identifier: MIT
// Our own shortest decimal text, which the trace writes where the standard
// library cannot, against std::to_chars itself: the golden traces must come
// out byte for byte the same from either.

#include "platform/scripted/shortest_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

namespace torvane {
namespace {

template <typename T>
std::string StdChars(T v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

template <typename T>
void ExpectSameAsStd(T v) {
    EXPECT_EQ(ShortestDecimal(v), StdChars(v))
        << "bits " << std::hex << std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(v);
}

// Zero and the signs, the trace's own numbers, where plain and scientific
// trade places, whole numbers past the significant digits, the extremes.
TEST(ShortestDecimal, WritesWhatToCharsWritesForKnownValues) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (const double d : {0.0, -0.0, 0.5, 1.0, 1.5, -2.5, 489.0, 0.1, 0.30000000000000004, 4.35, 0.6666666666666666})
        ExpectSameAsStd(d);
    for (const double d : {1e-3, 1e-4, 1.5e-4, -1e-7, 1e4, 1e5, 123456.0, 1e15, 1e16, 1e21, 1e22, 1e23, 1e-100})
        ExpectSameAsStd(d);
    for (const double d : {9007199254740992.0, 9007199254740993.0, 123456789012345680.0, 12345678901234567.0})
        ExpectSameAsStd(d);
    for (const double d : {5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e100, inf, -inf})
        ExpectSameAsStd(d);

    constexpr float inff = std::numeric_limits<float>::infinity();
    for (const float f : {0.0f, -0.0f, 0.5f, 37.5f, 489.0f, -471.0f, 0.1f, 0.6666667f}) ExpectSameAsStd(f);
    for (const float f : {1e-3f, 1e-4f, 1e4f, 1e5f, 3e5f, 1e10f, 1e-10f}) ExpectSameAsStd(f);
    for (const float f : {16777216.0f, 16777218.0f, 123456790.0f, 12345678152704.0f}) ExpectSameAsStd(f);
    for (const float f : {3.4028235e38f, 1.17549435e-38f, 1e-45f, inff, -inff}) ExpectSameAsStd(f);
}

// Powers of two: the floats just below one lie twice as close together as
// those above it, so the nearest short decimal can fail to read back where
// the next one above does.
TEST(ShortestDecimal, WritesWhatToCharsWritesForPowersOfTwo) {
    for (int e = -1074; e <= 1023; ++e) ExpectSameAsStd(std::ldexp(1.0, e));
    for (int e = -149; e <= 127; ++e) ExpectSameAsStd(std::ldexp(1.0f, e));
}

// Random bit patterns (every size and every number of digits) and random
// numbers of the game's own sizes.
TEST(ShortestDecimal, WritesWhatToCharsWritesForRandomValues) {
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 3000; ++i) {
        const auto bits = random();
        const auto d = std::bit_cast<double>(bits);
        const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32));
        if (std::isfinite(d)) ExpectSameAsStd(d);
        if (std::isfinite(f)) ExpectSameAsStd(f);
        const double small = std::ldexp(static_cast<double>(bits % 1000000), -static_cast<int>(bits % 12));
        ExpectSameAsStd(small);
        ExpectSameAsStd(static_cast<float>(small));
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace torvane
