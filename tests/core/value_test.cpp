// SPDX-License-Identifier: MIT
// The runtime's arithmetic on game values, which every handler relies on.

#include "runtime/value.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/errors.h"
#include "runtime/rnd.h"

namespace torvane {
namespace {

using T = Value::Type;

// The result is computed while the table is built, so the arithmetic runs before the test body,
// which only reads the type and the number.
struct TypeCase {
    const char* what;
    Value result;
    T type;
    double number;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.what; }

class ArithmeticTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ArithmeticTypes, WidenAsTheRuntimeDoes) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(c.result.type(), c.type) << c.what;
    // An exact comparison, with no tolerance: a sum rounded in the wrong precision has to fail.
    EXPECT_EQ(c.result.number(), c.number) << c.what;
}

// The wider operand sets the type, and a result that does not fit moves up one: 32767 + 1 becomes
// a long, and 2147483647 + 1 a double. A long with a single gives a double, since the 24
// significant bits of a single cannot hold every long.
INSTANTIATE_TEST_SUITE_P(
    Rules, ArithmeticTypes,
    ::testing::Values(
        TypeCase{"empty + 0.5 is the double 0.5", Value() + 0.5, T::Double, 0.5},
        TypeCase{"empty + 1 is an integer", Value() + 1, T::Integer, 1},
        TypeCase{"empty + empty is the integer 0", Value() + Value(), T::Integer, 0},
        TypeCase{"integer - integer", Value(100) - 20, T::Integer, 80},
        TypeCase{"integer * single is a single", Value::Single(0.5f) * 5, T::Single, 2.5},
        TypeCase{"integer - single is a single", Value(500) - Value::Single(11.0f), T::Single, 489},
        TypeCase{"single + double is a double", Value::Single(1.0f) + 0.3, T::Double, 1.3},
        TypeCase{"integer + double", Value(1) + 0.3, T::Double, 1.3},
        TypeCase{"16-bit overflow carries on as a long", Value(32767) + 1, T::Long, 32768},
        TypeCase{"16-bit underflow too", Value(-32768) - 1, T::Long, -32769},
        TypeCase{"a long stays a long", Value::Long(40000) - 39999, T::Long, 1},
        TypeCase{"long overflow carries on as a double", Value::Long(2147483647) + 1, T::Double, 2147483648.0},
        TypeCase{"a long meeting a single is a double", Value::Long(40000) * Value::Single(0.5f), T::Double, 20000},
        TypeCase{"a big literal is a long", Value(70000), T::Long, 70000}));

TEST(GameValue, SingleArithmeticRoundsToSinglePrecision) {
    // 0.1 is not a single; the product must be the single nearest the exact
    // product, not the double one.
    const Value p = Value::Single(0.1f) * 3;
    EXPECT_EQ(p.type(), T::Single);
    EXPECT_EQ(p.number(), static_cast<double>(0.1f * 3.0f));
    // Guards the test itself: if both precisions gave the same number, the check above would prove
    // nothing.
    EXPECT_NE(p.number(), 0.1 * 3);
}

TEST(GameValue, PunchStepsAreDoublesJustAboveTheirDecimals) {
    Value punch = 1;
    for (int i = 0; i < 3; ++i) punch = punch + 0.3;
    EXPECT_EQ(punch.type(), T::Double);
    // The expected value repeats the additions, because the literal 1.9 is a different double. The
    // sum is still below 2 after three steps, and the fourth takes it to about 2.2.
    EXPECT_EQ(punch.number(), 1.0 + 0.3 + 0.3 + 0.3);
    EXPECT_TRUE(punch < 2);
    punch = punch + 0.3;
    EXPECT_TRUE(punch >= 2);
}

struct ModCase {
    double dividend;
    int divisor;
    double expected;
};

void PrintTo(const ModCase& c, std::ostream* os) { *os << c.dividend << " Mod " << c.divisor; }

class ModRounding : public ::testing::TestWithParam<ModCase> {};

// The dividend is rounded to a whole number before the division: 2.5 becomes 2 and leaves 0, while
// 2.6 becomes 3 and leaves 1.
TEST_P(ModRounding, RoundsHalfToEvenThenKeepsTheDividendsSign) {
    const ModCase& c = GetParam();
    EXPECT_EQ(Mod(Value::Double(c.dividend), c.divisor).number(), c.expected) << c.dividend << " Mod " << c.divisor;
}

// Every half rounds to an even number, so all the halves leave 0 with divisor 2; rounding 0.5 or
// 2.5 up would leave 1. The divisor's sign has no effect: 7 Mod -4 is 3, while -3 Mod 2 is -1.
INSTANTIATE_TEST_SUITE_P(Rules, ModRounding,
                         ::testing::Values(ModCase{0.5, 2, 0}, ModCase{1.5, 2, 0}, ModCase{2.5, 2, 0},
                                           ModCase{3.5, 2, 0}, ModCase{1, 2, 1}, ModCase{3, 2, 1}, ModCase{4.5, 2, 0},
                                           ModCase{5.5, 2, 0}, ModCase{2.6, 2, 1}, ModCase{-3, 2, -1},
                                           ModCase{-2.5, 2, 0}, ModCase{7, -4, 3}, ModCase{43, 4, 3},
                                           ModCase{1.4999, 4, 1}));

TEST(GameValue, ModTypesAndDivisionByZero) {
    EXPECT_EQ(Mod(Value(7), 4).type(), T::Integer);
    // A double dividend gives a long even when its value would fit an integer. An empty one counts
    // as 0.
    EXPECT_EQ(Mod(Value::Double(7), 4).type(), T::Long);
    EXPECT_EQ(Mod(Value(), 4).number(), 0);
    try {
        Mod(Value(1), 0);
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 11);
    }
}

TEST(GameValue, IntKeepsTheTypeAndFloors) {
    EXPECT_EQ(Int(Value::Single(4.99f)).type(), T::Single);
    EXPECT_EQ(Int(Value::Single(4.99f)).number(), 4);
    // Int rounds down, not towards zero, so -0.5 gives -1.
    EXPECT_EQ(Int(Value::Double(-0.5)).number(), -1);
    EXPECT_EQ(Int(Value::Double(-0.5)).type(), T::Double);
    EXPECT_EQ(Int(Value(3)).type(), T::Integer);
    EXPECT_EQ(Int(Value()).type(), T::Integer);
}

TEST(GameValue, IndexConversionRoundsHalfToEvenAndOverflows) {
    EXPECT_EQ(Value::Double(2.5).ToInteger(), 2);
    EXPECT_EQ(Value::Double(3.5).ToInteger(), 4);
    EXPECT_EQ(Value::Double(-0.5).ToInteger(), 0);
    EXPECT_EQ(Value::Single(5.0f).ToInteger(), 5);
    EXPECT_EQ(Value().ToInteger(), 0);
    // One past the largest 16-bit integer, so it throws instead of wrapping.
    EXPECT_THROW(Value::Long(32768).ToInteger(), RuntimeError);
    // The range is checked after rounding. -32768.5 goes to the even -32768 and fits, while
    // -32768.51 goes to -32769 and throws.
    EXPECT_EQ(Value::Double(-32768.5).ToInteger(), -32768);
    EXPECT_THROW(Value::Double(-32768.51).ToInteger(), RuntimeError);
    EXPECT_EQ(Value::Double(-32768.4).ToInteger(), -32768);
}

TEST(GameValue, ComparisonsAreNumeric) {
    // An empty value compares as 0.
    EXPECT_TRUE(Value() == 0);
    EXPECT_TRUE(Value::Single(49.0f) < 50);
    EXPECT_FALSE(Value::Single(50.0f) < 50);
    EXPECT_TRUE(Value::Double(1.0000001) > 1);
    EXPECT_FALSE(Value::Double(1.3) == 0);
}

TEST(GameValue, TextHasASpaceBeforeAPositiveNumber) {
    // The space stands where a minus sign would, and zero gets it too. Below 1 there is no zero
    // before the point, so 0.5 is written as a space and .5.
    EXPECT_EQ("SCORE" + Str(Value(0)), "SCORE 0");
    EXPECT_EQ("SCORE" + Str(Value(12)), "SCORE 12");
    EXPECT_EQ(Str(Value(-5)), "-5");
    EXPECT_EQ(Str(Value::Long(32768)), " 32768");
    EXPECT_EQ(Str(Value::Single(495.0f)), " 495");
    EXPECT_EQ(Str(Value::Double(0.5)), " .5");
    EXPECT_EQ(Str(Value::Double(-0.25)), "-.25");
}

TEST(RuntimeRandom, StartsWhereTheRuntimeStartsAndStaysInRange) {
    RuntimeRandom r;
    const float first[] = {0.7055475f, 0.5334240f, 0.5795186f, 0.2895625f};
    // The literals have seven decimals, so each can be off by half a unit in the last one, which
    // is 5e-8.
    for (float f : first) EXPECT_NEAR(r.Next(), f, 5e-8);
    // A whole period of the 24-bit sequence stays in [0, 1) and comes back
    // to where it began.
    const auto start = r.state();
    // 2^24 is 16777216 calls. The fatal check stops at the first bad value instead of reporting
    // millions.
    for (int i = 0; i < (1 << 24); ++i) {
        const float x = r.Next();
        ASSERT_TRUE(x >= 0.0f && x < 1.0f) << i;
    }
    EXPECT_EQ(r.state(), start);
}

}  // namespace
}  // namespace torvane
