/*
 * Unit tests for variant::Variant, a value of one kind at a time: empty, bool, int, unsigned,
 * real, string or bytes. The tests cover setters, getters and sizes, copies, conversions, text
 * formatting, comparison and the static binary operators. The builders B, I, D, R and S make
 * values of one kind each, and Show renders a value as its kind letter, a colon and its default
 * text, so each operator case checks one string such as "I:42". Operator cases are OpCase rows run
 * by one loop, where a null expected text means the call must return false.
 */
#include "foundation/variant.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using variant::Variant;

namespace {

// The bool is set from an int32_t and kept as given, so B(5) holds 5, not 1.
Variant B(int32_t v) {
    Variant x;
    x.SetBool(v);
    return x;
}
Variant I(int32_t v) {
    Variant x;
    x.SetInt(v);
    return x;
}
Variant D(uint32_t v) {
    Variant x;
    x.SetUnsigned(v);
    return x;
}
Variant R(double v) {
    Variant x;
    x.SetReal(v);
    return x;
}
Variant S(const char* v) {
    Variant x;
    x.SetString(v);
    return x;
}

// "I:-3", "D:4294967295", "R:3.5000", "B:1", "S:ab": kind letter and default text.
std::string Show(const Variant& v) {
    std::string text;
    v.ToText(text);
    // The kind letter comes first, so a correct number of the wrong kind still fails: "I:1" is not
    // "D:1".
    return std::string(1, v.TypeLetter()) + ":" + text;
}

using Op = bool (*)(const Variant&, const Variant&, Variant&);

struct OpCase {
    const char* label;
    Op op;
    // The operands and the expected Show text of the result.
    Variant a, b;
    const char* expected;  // nullptr: the operation fails
};

}  // namespace

TEST(VariantTest, SettersGettersAndSizes) {
    Variant v;
    EXPECT_EQ(v.GetKind(), Variant::kEmpty);
    EXPECT_EQ(v.GetSize(), 0);
    v.SetString("abc");
    EXPECT_EQ(v.GetKind(), Variant::kString);
    // A string's size counts its terminating zero: "abc" gives 4.
    EXPECT_EQ(v.GetSize(), 4);
    EXPECT_STREQ(v.GetString(), "abc");
    // Getters of another kind do not convert; they answer zero.
    EXPECT_EQ(v.GetInt(), 0);  // no conversion
    v.SetString(nullptr);
    EXPECT_EQ(v.GetKind(), Variant::kString);
    EXPECT_EQ(v.GetSize(), 0);
    // A null string keeps the string kind, with size 0 and a null text.
    EXPECT_EQ(v.GetString(), nullptr);
    v.SetReal(2.5);
    EXPECT_EQ(v.GetSize(), 8);
    EXPECT_EQ(v.GetString(), nullptr);
    EXPECT_EQ(v.GetReal(), 2.5);
    v.SetBool(7);  // stored unchanged
    EXPECT_EQ(v.GetBool(), 7);
    EXPECT_EQ(v.GetSize(), 4);
    // A negative length stores no bytes: the kind is bytes with size 0.
    v.SetBytes("xy", -3);
    EXPECT_EQ(v.GetKind(), Variant::kBytes);
    EXPECT_EQ(v.GetSize(), 0);
    v.Clear();
    EXPECT_EQ(v.GetKind(), Variant::kEmpty);
    EXPECT_STREQ(Variant::kTypeString, "0BIDRSXP");
}

TEST(VariantTest, CopiesOwnTheirText) {
    Variant a = S("hello");
    Variant b;
    b.Assign(a);
    a.SetString("other");
    EXPECT_STREQ(b.GetString(), "hello");
    // Assigning a value to itself, or setting a string from its own text, must keep "hello".
    b.Assign(b);
    EXPECT_STREQ(b.GetString(), "hello");
    b.SetString(b.GetString());  // own text as the source
    EXPECT_STREQ(b.GetString(), "hello");
    const unsigned char bytes[] = {10, 255};
    Variant c;
    c.SetBytes(bytes, 2);
    // Clearing the source afterwards leaves the copy with both bytes, so the copy has its own.
    Variant d(c);
    c.Clear();
    EXPECT_EQ(d.GetSize(), 2);
    EXPECT_EQ(d.GetBytes()[1], 255);
}

TEST(VariantTest, Conversions) {
    int32_t i = 42;
    uint32_t u = 42;
    double r = 42.0;
    bool t = false;
    EXPECT_TRUE(R(-1.5).ToInt(i));
    // -1.5 becomes -2, and reals beyond the int32 range become its limits.
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(R(1e30).ToInt(i));
    EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(R(-1e30).ToInt(i));
    EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(R(-1.5).ToUnsigned(u));
    // ToUnsigned gives the same bits as the int result: -2 becomes 4294967294, that is 2^32 - 2.
    EXPECT_EQ(u, 4294967294u);
    // 2^32 + 5 keeps only its low 32 bits, giving 5.
    EXPECT_TRUE(R(4294967296.0 + 5).ToUnsigned(u));  // low 32 bits
    EXPECT_EQ(u, 5u);
    EXPECT_TRUE(R(1e300).ToUnsigned(u));  // clamped, no undefined conversion
    EXPECT_TRUE(D(4294967295u).ToInt(i));
    // Converting between int and unsigned keeps the bits: 4294967295 and -1 map to each other.
    EXPECT_EQ(i, -1);
    EXPECT_TRUE(I(-1).ToUnsigned(u));
    EXPECT_EQ(u, 4294967295u);
    EXPECT_TRUE(D(4294967295u).ToReal(r));
    EXPECT_EQ(r, 4294967295.0);
    EXPECT_TRUE(B(5).ToInt(i));
    EXPECT_EQ(i, 1);
    // NaN counts as true; only zero counts as false.
    EXPECT_TRUE(R(std::nan("")).ToBool(t));
    EXPECT_TRUE(t);
    EXPECT_TRUE(R(0.0).ToBool(t));
    EXPECT_FALSE(t);

    i = 9;
    EXPECT_FALSE(S("1").ToInt(i));
    EXPECT_FALSE(Variant().ToReal(r));
    EXPECT_FALSE(Variant().ToBool(t));
    // Strings and empty values fail to convert and leave the output as it was.
    EXPECT_EQ(i, 9);  // unchanged on failure
}

TEST(VariantTest, ToTextDefaultsAndFormats) {
    const unsigned char bytes[] = {10, 255};
    Variant block;
    block.SetBytes(bytes, 2);
    struct Case {
        Variant v;
        const char* format;
        const char* expected;
    } cases[] = {
        {Variant(), nullptr, ""},
        {B(1), nullptr, "1"},
        {B(0), "%5d", "0"},
        {I(-42), nullptr, "-42"},
        {D(4294967295u), nullptr, "4294967295"},
        {R(0.1), nullptr, "0.1000"},
        {R(2.5), nullptr, "2.5000"},
        {R(-1234567.125), nullptr, "-1234567.1250"},
        {S("text"), "%d", "text"},
        {S(nullptr), nullptr, ""},
        {block, nullptr, "0AFF"},
        {block, "%02x-", "0a-ff-"},
        {I(7), "[%05d]", "[00007]"},
        {I(-7), "%-4d|", "-7  |"},
        {I(255), "%#x", "0xff"},
        {I(-1), "%u", "4294967295"},
        {D(4294967295u), "%d", "-1"},
        {R(150.0), "%g", "150"},
        {R(0.0001), "%g", "0.0001"},
        {R(1e20), "%g", "1e+20"},
        {R(3.14159), "%8.2f", "    3.14"},
        {I(5), "100%% of %d%s", "100% of 5%s"},
    };
    for (const Case& c : cases) {
        // Starting from "old" shows that ToText replaces the text and does not append to it.
        std::string out = "old";
        c.v.ToText(out, c.format);
        EXPECT_EQ(out, c.expected) << "format " << (c.format ? c.format : "(default)");
    }
}

TEST(VariantTest, ToTextIgnoresTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale's returned text may be overwritten by the next call, so it is copied first.
    std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    std::string out;
    R(2.5).ToText(out);
    // The locale is restored before the check, so a failing check cannot leave later tests under a
    // decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(out, "2.5000");
}

TEST(VariantTest, Compare) {
    struct Case {
        Variant a, b;
        bool ok;
        int32_t expected;
    } cases[] = {
        {S("abc"), S("abd"), true, -1},
        {S("b"), S("abc"), true, 1},
        {S("\xe4"), S("a"), true, 1},  // bytes compare unsigned
        {S("x"), S("x"), true, 0},
        {S("3"), I(3), false, 0},
        {I(3), S("3"), false, 0},
        {R(2.0), I(2), true, 0},
        {I(2), R(2.5), true, -1},
        {R(std::nan("")), I(5), true, 0},
        {I(-1), D(0), true, -1},
        {D(0), I(-1), true, 1},
        {I(5), D(4), true, 1},
        {D(4294967295u), D(1), true, 1},
        {I(-2147483647 - 1), I(1), true, -1},
        {I(1), B(1), true, 0},
        {B(1), I(1), true, 0},
        {B(0), D(1), true, -1},
        {I(1), Variant(), false, 0},
        {Variant(), Variant(), false, 0},
    };
    for (const Case& c : cases) {
        // Set to 99 beforehand; its value is checked only where the call succeeds.
        int32_t out = 99;
        EXPECT_EQ(Variant::Compare(c.a, c.b, out), c.ok) << Show(c.a) << " vs " << Show(c.b);
        if (c.ok) {
            EXPECT_EQ(out, c.expected) << Show(c.a) << " vs " << Show(c.b);
        }
    }
}

TEST(VariantTest, BinaryOperators) {
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const OpCase cases[] = {
        // Kinds of arithmetic results.
        {"int*int", Variant::Mul, I(6), I(7), "I:42"},
        {"bool+bool", Variant::Add, B(1), B(1), "I:2"},
        {"int+unsigned", Variant::Add, I(-1), D(2), "D:1"},
        {"real+unsigned", Variant::Add, R(0.5), D(4294967295u), "R:4294967295.5000"},
        {"real+int", Variant::Add, R(0.5), I(-1), "R:-0.5000"},
        {"wrap add", Variant::Add, I(2147483647), I(1), "I:-2147483648"},
        {"wrap sub", Variant::Sub, I(kMin), I(1), "I:2147483647"},
        {"wrap mul", Variant::Mul, I(65536), I(65536), "I:0"},
        {"unsigned 0-1", Variant::Sub, D(0), I(1), "D:4294967295"},
        {"string add", Variant::Add, S("a"), I(1), nullptr},
        {"empty mul", Variant::Mul, Variant(), I(1), nullptr},
        // Division.
        {"7/2", Variant::Div, I(7), I(2), "I:3"},
        {"7/2.0", Variant::Div, I(7), R(2.0), "R:3.5000"},
        {"-7/2", Variant::Div, I(-7), I(2), "I:-3"},
        {"true/4", Variant::Div, B(1), I(4), "R:0.2500"},
        {"false/4", Variant::Div, B(0), I(4), "R:0.0000"},
        {"5/0", Variant::Div, I(5), I(0), nullptr},
        {"5/0u", Variant::Div, I(5), D(0), nullptr},
        {"5/true", Variant::Div, I(5), B(1), nullptr},
        {"5/1e-13", Variant::Div, I(5), R(1e-13), nullptr},
        {"5/-1e-13", Variant::Div, I(5), R(-1e-13), nullptr},
        {"5/-1e-12", Variant::Div, I(5), R(-1e-12), "R:-5000000000000.0000"},
        {"10/4294967295u", Variant::Div, I(10), D(4294967295u), "I:-10"},
        {"10u/-1", Variant::Div, D(10), I(-1), "D:0"},
        {"min/-1", Variant::Div, I(kMin), I(-1), "I:-2147483648"},
        {"min/4294967295u", Variant::Div, I(kMin), D(4294967295u), "I:-2147483648"},
        {"string/1", Variant::Div, S("8"), I(1), nullptr},
        // Remainder.
        {"-7%2", Variant::Mod, I(-7), I(2), "I:-1"},
        {"7%-2", Variant::Mod, I(7), I(-2), "I:1"},
        {"5%0", Variant::Mod, I(5), I(0), nullptr},
        {"min%-1", Variant::Mod, I(kMin), I(-1), "I:0"},
        {"min%4294967295u", Variant::Mod, I(kMin), D(4294967295u), "I:0"},
        {"4294967295u%10", Variant::Mod, D(4294967295u), I(10), "D:5"},
        {"real%2", Variant::Mod, R(7.0), I(2), nullptr},
        {"bool%2", Variant::Mod, B(1), I(2), nullptr},
        // Shifts.
        {"1<<33", Variant::Bitleft, I(1), I(33), "I:2"},
        {"1<<31", Variant::Bitleft, I(1), I(31), "I:-2147483648"},
        {"-1<<1", Variant::Bitleft, I(-1), I(1), "I:-2"},
        {"1<<-1", Variant::Bitleft, I(1), I(-1), "I:-2147483648"},
        {"-8>>1", Variant::Bitright, I(-8), I(1), "I:-4"},
        {"(2^32-8)u>>1", Variant::Bitright, D(4294967288u), I(1), "D:2147483644"},
        {"1u<<32u", Variant::Bitleft, D(1), D(32), "D:1"},
        {"real<<1", Variant::Bitleft, R(1.0), I(1), nullptr},
        {"1<<true", Variant::Bitleft, I(1), B(1), nullptr},
        // Bitwise.
        {"int&int", Variant::BitAnd, I(12), I(10), "I:8"},
        {"int|unsigned", Variant::BitOr, I(-16), D(1), "D:4294967281"},
        {"int^int", Variant::BitXor, I(5), I(3), "I:6"},
        {"bool&int", Variant::BitAnd, B(1), I(1), nullptr},
        // Relations.
        {"min<1", Variant::LT, I(kMin), I(1), "B:1"},
        {"abc<abd", Variant::LT, S("abc"), S("abd"), "B:1"},
        {"2.0==2", Variant::EQ, R(2.0), I(2), "B:1"},
        {"-1>0u", Variant::GT, I(-1), D(0), "B:0"},
        {"1<=1", Variant::LE, I(1), I(1), "B:1"},
        {"1>=2", Variant::GE, I(1), I(2), "B:0"},
        {"x!=x", Variant::NE, S("x"), S("x"), "B:0"},
        {"string==int", Variant::EQ, S("3"), I(3), nullptr},
        // Logic.
        {"1&&0.5", Variant::LogAnd, I(1), R(0.5), "B:1"},
        {"0u&&1", Variant::LogAnd, D(0), I(1), "B:0"},
        {"0||nan", Variant::LogOr, I(0), R(std::nan("")), "B:1"},
        {"false||false", Variant::LogOr, B(0), B(0), "B:0"},
        {"string&&1", Variant::LogAnd, S("1"), I(1), nullptr},
    };
    for (const OpCase& c : cases) {
        // The result starts as a string, so each case also shows that the result takes the new
        // kind.
        Variant result = S("stale");
        bool ok = c.op(c.a, c.b, result);
        if (c.expected == nullptr) {
            EXPECT_FALSE(ok) << c.label;
        } else {
            ASSERT_TRUE(ok) << c.label;
            EXPECT_EQ(Show(result), c.expected) << c.label;
        }
    }
}

TEST(VariantTest, ResultMayBeAnOperand) {
    Variant a = I(20);
    // The result may be one of the operands: 20 - 5 gives 15 in place.
    ASSERT_TRUE(Variant::Sub(a, I(5), a));
    EXPECT_EQ(Show(a), "I:15");
    // The same variable then changes kind from int to bool.
    ASSERT_TRUE(Variant::LT(a, I(16), a));
    EXPECT_EQ(Show(a), "B:1");
}
