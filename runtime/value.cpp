// SPDX-License-Identifier: MIT
#include "runtime/value.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/errors.h"

namespace torvane {
namespace {

[[noreturn]] void Overflow() { throw RuntimeError(6, "Overflow"); }

Value::Type Arithmetic(Value::Type t) { return t == Value::Type::Empty ? Value::Type::Integer : t; }

// The wider of the two operand types. A long meeting a single widens to a
// double, since a single cannot hold every long.
Value::Type ResultType(const Value& a, const Value& b) {
    using T = Value::Type;
    const T ta = Arithmetic(a.type());
    const T tb = Arithmetic(b.type());
    if (ta == T::Double || tb == T::Double) return T::Double;
    if (ta == T::Single || tb == T::Single) return (ta == T::Long || tb == T::Long) ? T::Double : T::Single;
    if (ta == T::Long || tb == T::Long) return T::Long;
    return T::Integer;
}

template <typename Op>
Value Combine(const Value& a, const Value& b, Op op) {
    using T = Value::Type;
    switch (ResultType(a, b)) {
    case T::Integer: {
        // A 16-bit result that overflows carries on as a long instead of failing.
        const auto r = op(static_cast<std::int64_t>(a.number()), static_cast<std::int64_t>(b.number()));
        if (r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max())
            return Value::Integer(static_cast<std::int16_t>(r));
        return Value::Long(static_cast<std::int32_t>(r));
    }
    case T::Long: {
        // And a long that overflows carries on as a double.
        const auto r = op(static_cast<std::int64_t>(a.number()), static_cast<std::int64_t>(b.number()));
        if (r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
            return Value::Long(static_cast<std::int32_t>(r));
        return Value::Double(static_cast<double>(r));
    }
    case T::Single: {
        // Worked in double and rounded once: a double has more than twice a
        // single's precision, so this is the correctly rounded single result.
        const double r = op(a.number(), b.number());
        const auto f = static_cast<float>(r);
        if (std::isinf(f)) Overflow();
        return Value::Single(f);
    }
    case T::Double:
    case T::Empty: break;
    }
    const double r = op(a.number(), b.number());
    if (std::isinf(r)) Overflow();
    return Value::Double(r);
}

// A float or double in the runtime's own text form: up to 7 (single) or 15
// (double) significant digits, no leading zero before the point.
std::string FloatText(double x, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", digits, x);
    std::string s = buf;
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

}  // namespace

Value::Value(int literal) {
    if (literal >= std::numeric_limits<std::int16_t>::min() && literal <= std::numeric_limits<std::int16_t>::max())
        *this = Integer(static_cast<std::int16_t>(literal));
    else
        *this = Long(literal);
}

Value::Value(double literal) : type_(Type::Double), number_(literal) {}

Value Value::Integer(std::int16_t v) { return {Type::Integer, static_cast<double>(v)}; }
Value Value::Long(std::int32_t v) { return {Type::Long, static_cast<double>(v)}; }
Value Value::Single(float v) { return {Type::Single, v}; }
Value Value::Double(double v) { return {Type::Double, v}; }

float Value::ToSingle() const {
    const auto f = static_cast<float>(number_);
    if (std::isinf(f)) Overflow();
    return f;
}

std::int16_t Value::ToInteger() const {
    const double r = RoundHalfEven(number_);
    if (!(r >= std::numeric_limits<std::int16_t>::min() && r <= std::numeric_limits<std::int16_t>::max())) Overflow();
    return static_cast<std::int16_t>(r);
}

Value operator+(const Value& a, const Value& b) {
    return Combine(a, b, [](auto x, auto y) { return x + y; });
}
Value operator-(const Value& a, const Value& b) {
    return Combine(a, b, [](auto x, auto y) { return x - y; });
}
Value operator*(const Value& a, const Value& b) {
    return Combine(a, b, [](auto x, auto y) { return x * y; });
}

double RoundHalfEven(double x) {
    // nearbyint follows the default rounding mode, round to nearest, ties to even.
    return std::nearbyint(x);
}

Value Int(const Value& x) {
    switch (x.type()) {
    case Value::Type::Empty: return Value::Integer(0);
    case Value::Type::Single: return Value::Single(std::floor(static_cast<float>(x.number())));
    case Value::Type::Double: return Value::Double(std::floor(x.number()));
    default: return x;
    }
}

Value Mod(const Value& a, const Value& b) {
    auto whole = [](const Value& v) {
        const double r = RoundHalfEven(v.number());
        if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
            Overflow();
        return static_cast<std::int32_t>(r);
    };
    const std::int32_t dividend = whole(a);
    const std::int32_t divisor = whole(b);
    if (divisor == 0) throw RuntimeError(11, "Division by zero");
    // Widened so that the smallest long Mod -1 cannot overflow.
    const auto r = static_cast<std::int32_t>(static_cast<std::int64_t>(dividend) % divisor);
    const bool small = Arithmetic(a.type()) == Value::Type::Integer && Arithmetic(b.type()) == Value::Type::Integer;
    return small ? Value::Integer(static_cast<std::int16_t>(r)) : Value::Long(r);
}

std::string Str(const Value& x) {
    std::string digits;
    switch (x.type()) {
    case Value::Type::Single: digits = FloatText(x.number(), 7); break;
    case Value::Type::Double: digits = FloatText(x.number(), 15); break;
    default: digits = std::to_string(static_cast<std::int64_t>(x.number())); break;
    }
    return x.number() < 0 ? digits : " " + digits;
}

const char* TypeName(Value::Type t) {
    switch (t) {
    case Value::Type::Empty: return "empty";
    case Value::Type::Integer: return "integer";
    case Value::Type::Long: return "long";
    case Value::Type::Single: return "single";
    case Value::Type::Double: return "double";
    }
    return "?";
}

}  // namespace torvane
