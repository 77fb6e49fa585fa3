// SPDX-License-Identifier: MIT
#pragma once
// The runtime's dynamically typed number. Every game variable holds one of
// these: empty until first written, then a 16-bit integer, a long, a single or
// a double, and the handlers' arithmetic follows the runtime's rules for them.

#include <cstdint>
#include <string>

namespace torvane {

class Value {
public:
    enum class Type { Empty, Integer, Long, Single, Double };

    // An unwritten variable.
    Value() = default;
    // A whole-number literal in a handler: a 16-bit integer, or a long
    // where it does not fit in 16 bits.
    Value(int literal);  // NOLINT(google-explicit-constructor): literals read as in the handlers
    // A literal with a fraction (0.5, 0.3): a double.
    Value(double literal);  // NOLINT(google-explicit-constructor)

    static Value Integer(std::int16_t v);
    static Value Long(std::int32_t v);
    static Value Single(float v);
    static Value Double(double v);

    Type type() const { return type_; }
    bool empty() const { return type_ == Type::Empty; }
    // The number itself; empty reads as 0. Exact for every type.
    double number() const { return number_; }

    // As passed to a property that takes a single (a coordinate).
    float ToSingle() const;
    // As used to index a control array: rounded half to even into 16 bits.
    // Throws RuntimeError (overflow) when it does not fit.
    std::int16_t ToInteger() const;

    friend Value operator+(const Value& a, const Value& b);
    friend Value operator-(const Value& a, const Value& b);
    friend Value operator*(const Value& a, const Value& b);

    // Numeric comparisons; empty compares as 0.
    friend bool operator==(const Value& a, const Value& b) { return a.number() == b.number(); }
    friend auto operator<=>(const Value& a, const Value& b) { return a.number() <=> b.number(); }

private:
    Value(Type t, double n) : type_(t), number_(n) {}
    Type type_ = Type::Empty;
    double number_ = 0.0;  // a double holds any integer, long or single exactly
};

// The largest whole number not greater than x, in x's own type.
Value Int(const Value& x);
// Both operands rounded half to even to whole numbers, then the remainder
// with the sign of the dividend. Throws RuntimeError on division by zero.
Value Mod(const Value& a, const Value& b);
// Number to text as the runtime prints it: a leading space for a number that
// is not negative, a minus sign otherwise.
std::string Str(const Value& x);

// Rounds half to even, as the runtime does whenever a number must become whole.
double RoundHalfEven(double x);

const char* TypeName(Value::Type t);

}  // namespace torvane
