// SPDX-License-Identifier: MIT
#include "platform/scripted/shortest_decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace torvane {
namespace {

// A decimal number digits x 10^(exponent - digits.size() + 1): the first
// digit stands for 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The exact decimal value of a finite, positive double. Every double is a
// finite binary fraction, so it has a finite decimal expansion: at most 767
// significant digits, which printf writes exactly when asked for all of them.
Decimal Exact(double v) {
    char buf[1024];
    const int n = std::snprintf(buf, sizeof buf, "%.800e", v);
    const std::string text(buf, static_cast<std::size_t>(n));
    const auto e = text.find('e');
    Decimal d;
    d.digits = text.substr(0, 1) + text.substr(2, e - 2);
    d.exponent = std::atoi(text.c_str() + e + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string Scientific(const Decimal& d) {
    std::string s = d.digits.substr(0, 1);
    // Appended rather than "." + rest: GCC 12 warns falsely (-Wrestrict)
    // about the latter from inside its own string class.
    if (d.digits.size() > 1) s.append(".").append(d.digits, 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return s + exp;
}

template <typename T>
T ReadBack(const std::string& text) {
    if constexpr (sizeof(T) == sizeof(float))
        return std::strtof(text.c_str(), nullptr);
    else
        return std::strtod(text.c_str(), nullptr);
}

// The first `count` digits of d, rounded down, or up by one in the last place.
Decimal Cut(const Decimal& d, std::size_t count, bool up) {
    Decimal c{d.digits.substr(0, count), d.exponent};
    c.digits.resize(count, '0');
    if (up) {
        std::size_t i = count;
        while (i > 0 && c.digits[i - 1] == '9') c.digits[--i] = '0';
        if (i == 0) {
            c.digits.insert(c.digits.begin(), '1');
            c.digits.pop_back();
            ++c.exponent;
        } else {
            ++c.digits[i - 1];
        }
    }
    while (c.digits.size() > 1 && c.digits.back() == '0') c.digits.pop_back();
    return c;
}

// Whether the digits of d after the first `count` are more (1), less (-1)
// than, or exactly (0) half a unit in the last kept place.
int PastHalf(const Decimal& d, std::size_t count) {
    if (count >= d.digits.size()) return -1;
    const char first = d.digits[count];
    if (first != '5') return first > '5' ? 1 : -1;
    return d.digits.size() > count + 1 ? 1 : 0;
}

// The fewest significant digits that read back as v, and among those the
// value nearest to v (on a tie, the one with an even last digit). A decimal
// with `count` digits that reads back as v exists exactly when v cut to
// `count` digits, rounded down or rounded up, reads back as v: the values
// that read back as v form an interval around v.
template <typename T>
Decimal Shortest(T v) {
    const Decimal exact = Exact(static_cast<double>(v));
    for (std::size_t count = 1;; ++count) {
        if (count >= exact.digits.size()) return exact;
        const Decimal down = Cut(exact, count, false), up = Cut(exact, count, true);
        const bool down_reads = ReadBack<T>(Scientific(down)) == v;
        const bool up_reads = ReadBack<T>(Scientific(up)) == v;
        if (down_reads && up_reads) {
            const int half = PastHalf(exact, count);
            if (half > 0) return up;
            if (half < 0) return down;
            return (exact.digits[count - 1] - '0') % 2 == 0 ? down : up;
        }
        if (down_reads) return down;
        if (up_reads) return up;
    }
}

template <typename T>
std::string Format(T v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    const std::string sign = std::signbit(v) ? "-" : "";
    if (std::isinf(v)) return sign + "inf";
    if (v == 0) return sign + "0";
    const Decimal d = Shortest(std::fabs(v));

    const int digits = static_cast<int>(d.digits.size());
    const int x = d.exponent;
    const int scientific = digits + (digits > 1 ? 1 : 0) + 2 + (std::abs(x) >= 100 ? 3 : 2);
    const int plain = x < 0 ? digits + 1 - x : (digits > x + 1 ? digits + 1 : x + 1);
    if (plain > scientific) return sign + Scientific(d);
    if (x < 0) return sign + "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + d.digits;
    if (digits > x + 1) {
        const auto point = static_cast<std::size_t>(x + 1);
        return sign + d.digits.substr(0, point) + "." + d.digits.substr(point);
    }
    // A whole number: the value itself in full, every digit of it, as many
    // as the shortest form has (they differ only past its significant ones).
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::fabs(v)));
    return sign + std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::string ShortestDecimal(float v) { return Format(v); }
std::string ShortestDecimal(double v) { return Format(v); }

}  // namespace torvane
