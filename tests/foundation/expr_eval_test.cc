/*
 * Checks CExEv, which parses an expression text, evaluates it into a Variant and returns 0 or an
 * error code that GetError repeats. Eval turns each outcome into a short tagged string, so the
 * tables compare type and value together. A replacing global operator new counts allocations, to
 * show that evaluating the same text again allocates nothing. The cases fix operator precedence,
 * literal forms and their limits, the error code for each kind of mistake, name lookup through an
 * optional context, and how the operator table matches argument types.
 */
#include "foundation/expr_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {
// Raised by the operator new below; reading it before and after a loop shows whether the loop
// allocated.
long g_allocations = 0;
}  // namespace

// Counts every allocation of the test program, so a test can check a steady state.
void* operator new(std::size_t size) {
    ++g_allocations;
    // A zero-size request still asks malloc for one byte, so each new returns a distinct non-null
    // pointer, as the standard requires.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both the plain and the sized delete free with std::free, pairing with the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using cexev::CExEv;
using cexev::CExEvCtx;
using variant::Variant;

namespace {

// "I:7", "R:3.1416", "B:1", "S:ab1", or "error N".
std::string Eval(CExEv& ev, const char* text) {
    // Presetting a string lets the check below prove that a failed Evaluate resets the output to
    // empty.
    Variant out;
    out.SetString("stale");
    int32_t code = ev.Evaluate(text, out);
    if (code != 0) {
        EXPECT_EQ(out.GetKind(), Variant::kEmpty) << text;
        EXPECT_EQ(ev.GetError(), code) << text;
        return "error " + std::to_string(code);
    }
    std::string s;
    out.ToText(s);
    // TypeLetter gives the I, R, B or S tag; reals print with four decimals, as in "R:3.1416".
    return std::string(1, out.TypeLetter()) + ":" + s;
}

struct Case {
    const char* text;
    const char* expected;
};

void RunCases(CExEv& ev, const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        EXPECT_EQ(Eval(ev, c->text), c->expected) << "expression: " << c->text;
    }
}

}  // namespace

TEST(ExprEvalTest, PrecedenceAndAssociativity) {
    // Ten levels from the loosest: ||, &&, |, ^, &, ==, <, <<, + and *, each left-associative. So
    // "2 << 1 + 1" is 2 << 2 = 8, and "6 & 3 ^ 1" is (6 & 3) ^ 1 = 3. Comparisons and logical
    // operators yield B.
    const Case cases[] = {
        {"1 + 2 * 3", "I:7"},          {"(1 + 2) * 3", "I:9"},     {"7 - 2 - 1", "I:4"},
        {"64 / 4 / 2", "I:8"},         {"7 % 4 * 2", "I:6"},       {"2 << 1 + 1", "I:8"},
        {"1 << 2 < 5", "B:1"},         {"1 < 2 == 1", "B:1"},      {"2 + 1 & 1", "I:1"},
        {"6 & 3 ^ 1", "I:3"},          {"1 ^ 3 | 4", "I:6"},       {"1 | 2 && 0", "B:0"},
        {"0 && 1 || 1", "B:1"},        {"1 || 0 && 0", "B:1"},     {"((2))", "I:2"},
        {"2 * (3 + 4) - (1)", "I:13"}, {" \t\r\n1\n+\t2 ", "I:3"},
    };
    CExEv ev;
    RunCases(ev, std::begin(cases), std::end(cases));
}

TEST(ExprEvalTest, UnaryOperatorsBindToTheirOperand) {
    // Unary operators bind tighter than any binary one. Minus on a bool gives -1, since true
    // counts as 1, and negating -2147483648 wraps back to itself. ! accepts a real (!2.5 is false)
    // but not a string, ~ rejects a real, and a leading * is error 8.
    const Case cases[] = {
        {"-2 + 3", "I:1"},
        {"-2 * 3 + 4", "I:-2"},
        {"2 * -3 + 4", "I:-2"},
        {"(-2) + 3", "I:1"},
        {"!1 && 0", "B:0"},
        {"!0 && 1", "B:1"},
        {"2 - -3", "I:5"},
        {"- - 4", "I:4"},
        {"-(2 + 3) * 2", "I:-10"},
        {"~0 + 1", "I:0"},
        {"+5 - 1", "I:4"},
        {"-sin(0) + 1", "R:1.0000"},
        {"!(1 < 2)", "B:0"},
        {"!2.5", "B:0"},
        {"-2147483647 - 1", "I:-2147483648"},
        {"-(0 - 2147483647 - 1)", "I:-2147483648"},
        {"-(1 < 2)", "I:-1"},
        {"!\"a\"", "error 8"},
        {"~1.5", "error 8"},
        {"* 3", "error 8"},
    };
    CExEv ev;
    RunCases(ev, std::begin(cases), std::end(cases));
}

// Integer literals too large for an int saturate at 2147483647, while int arithmetic wraps. An e
// with no digits after it reads as e0, 1e999 overflows to inf, and int / int truncates.
TEST(ExprEvalTest, Literals) {
    // A char literal is a signed byte, so one at or above 0x80 reads negative. + joins a string
    // with any operand after formatting it, and == and < compare strings, but a string with <
    // against a number or with - is error 7. Malformed literals and escapes are error 1.
    const Case cases[] = {
        {"42", "I:42"},
        {"4294967296", "I:2147483647"},
        {"99999999999999999999", "I:2147483647"},
        {"2147483647 + 1", "I:-2147483648"},
        {"1.5e2", "R:150.0000"},
        {"1.5E+2", "R:150.0000"},
        {"25e-1", "R:2.5000"},
        {"2.", "R:2.0000"},
        {"1e", "R:1.0000"},
        {"1e+", "R:1.0000"},
        {"1e999", "R:inf"},
        {"1e-999", "R:0.0000"},
        {"1e1234", "error 6"},  // the fourth exponent digit starts a new number
        {"1.2.3", "error 1"},
        {"7 / 2", "I:3"},
        {"7 / 2.0", "R:3.5000"},
        {"'a'", "I:97"},
        {"'\\n'", "I:10"},
        {"'\\''", "I:39"},
        {"'\xe9'", "I:-23"},
        {"'ab'", "error 1"},
        {"'a", "error 1"},
        {"'\\q'", "error 1"},
        {"\"ab\" + 1", "S:ab1"},
        {"2.5 + \"x\"", "S:2.5000x"},
        {"\"a\\\"b\\\\\\t\"", "S:a\"b\\\t"},
        {"\"ab\" == \"ab\"", "B:1"},
        {"\"ab\" < \"b\"", "B:1"},
        {"\"ab\" < 1", "error 7"},
        {"\"ab\" - 1", "error 7"},
        {"\"open", "error 1"},
        {"\"bad\\x\"", "error 1"},
        {"\"\\", "error 1"},
    };
    CExEv ev;
    RunCases(ev, std::begin(cases), std::end(cases));
}

TEST(ExprEvalTest, NamesAndFunctions) {
    // Names match regardless of case but must match whole, so "pie" is unknown, error 5. sin takes
    // exactly one number: none or a string is error 7, and two arguments or a missing ')' is error
    // 6. An unknown function such as cos is error 7.
    const Case cases[] = {
        {"PI", "R:3.1416"},        {"pi", "R:3.1416"},
        {"Pi * 2", "R:6.2832"},    {"pie", "error 5"},
        {"x", "error 5"},          {"a.b:c?", "error 5"},
        {"sin(0)", "R:0.0000"},    {"sin(1 * 2 + 3)", "R:-0.9589"},
        {"sin((1))", "R:0.8415"},  {"2 * sin(0) + 1", "R:1.0000"},
        {"sin(-1) < 0", "B:1"},    {"sin()", "error 7"},
        {"sin(\"a\")", "error 7"}, {"sin(1, 2)", "error 6"},
        {"cos(0)", "error 7"},     {"sin(1", "error 6"},
    };
    CExEv ev;
    RunCases(ev, std::begin(cases), std::end(cases));

    Variant out;
    ASSERT_EQ(ev.Evaluate("pi", out), 0);
    // pi is the stored constant 3.141592653 exactly, and sin matches std::sin bit for bit.
    EXPECT_EQ(out.GetReal(), 3.141592653);
    ASSERT_EQ(ev.Evaluate("sin(1*2+3)", out), 0);
    EXPECT_EQ(out.GetReal(), std::sin(5.0));
}

TEST(ExprEvalTest, ErrorCodes) {
    // Code 6 covers missing or extra operands and stray separators, 9 an unclosed parenthesis, and
    // 1 a character that starts no token. Code 7 is a failed operation, such as division by zero,
    // % on a real, or & on a bool.
    const Case cases[] = {
        {"", "error 6"},           {"   ", "error 6"},      {"1 +", "error 6"},
        {"(1", "error 9"},         {"((1 + 2)", "error 9"}, {"1)", "error 6"},
        {"()", "error 6"},         {"(+)", "error 6"},      {"1 2", "error 6"},
        {"1 (2)", "error 6"},      {"1, 2", "error 6"},     {"1 = 2", "error 1"},
        {"#", "error 1"},          {"1 + $", "error 1"},    {"5 / 0", "error 7"},
        {"5 % 0", "error 7"},      {"1 ! 2", "error 7"},    {"1.0 % 2", "error 7"},
        {"1 == 1 & 1", "error 7"},  // a bool is no operand of "&"
    };
    CExEv ev;
    RunCases(ev, std::begin(cases), std::end(cases));

    Variant out;
    EXPECT_EQ(ev.Evaluate(nullptr, out), 6);  // null reads as ""
}

TEST(ExprEvalTest, ReusableAfterErrors) {
    CExEv ev;
    EXPECT_EQ(Eval(ev, "(1 + (2"), "error 9");
    EXPECT_EQ(Eval(ev, "\"a\" + \"b\""), "S:ab");
    EXPECT_EQ(Eval(ev, "5 / 0"), "error 7");
    // A failed call leaves its code in GetError until the next call, which resets it to 0 on
    // success.
    EXPECT_EQ(ev.GetError(), 7);
    EXPECT_EQ(Eval(ev, "1 + 1"), "I:2");
    EXPECT_EQ(ev.GetError(), 0);
}

TEST(ExprEvalTest, SteadyStateReusesTokens) {
    const char* text = "(1 + 2) * -3 < 4 && !(7 % 2 == 0) || 2.5 >= 1";
    CExEv ev;
    Variant out;
    // The first evaluation may allocate token storage; the ten repeats after it must allocate
    // nothing.
    ASSERT_EQ(ev.Evaluate(text, out), 0);
    long before = g_allocations;
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ev.Evaluate(text, out), 0);
    EXPECT_EQ(g_allocations, before);
    EXPECT_EQ(out.GetBool(), 1);
}

TEST(ExprEvalTest, DeepNestingAndLongChains) {
    // Deep nesting and a long chain must both evaluate. The chain is 0 plus 5000 terms of 1 * 2,
    // which gives 10000.
    std::string nested(2000, '(');
    nested += "1";
    nested += std::string(2000, ')');
    std::string chain = "0";
    for (int i = 0; i < 5000; ++i) chain += " + 1 * 2";
    CExEv ev;
    EXPECT_EQ(Eval(ev, nested.c_str()), "I:1");
    EXPECT_EQ(Eval(ev, chain.c_str()), "I:10000");
}

namespace {

// A context with variables and an extra function, as a caller might install.
class TestContext : public CExEvCtx {
public:
    // Supplies n as 5 and passes every other name to the base context.
    bool GetVariable(const char* name, Variant& out) override {
        if (std::strcmp(name, "n") == 0) {
            out.SetInt(5);
            return true;
        }
        return CExEvCtx::GetVariable(name, out);
    }
};

}  // namespace

TEST(ExprEvalTest, ContextResolvesNames) {
    CExEv ev;
    TestContext ctx;
    // The evaluator keeps the pointer, so ctx must outlive its use; SetContext(nullptr) below
    // drops it and n becomes unknown again.
    ev.SetContext(&ctx);
    EXPECT_EQ(Eval(ev, "n > 3"), "B:1");
    EXPECT_EQ(Eval(ev, "-n * pi < 0"), "B:1");
    EXPECT_EQ(Eval(ev, "m"), "error 5");
    ev.SetContext(nullptr);
    EXPECT_EQ(Eval(ev, "n"), "error 5");
}

TEST(ExprEvalTest, ProcessWideEvaluatorsAreDistinct) {
    // Each accessor returns the same object on every call, and the two accessors return different
    // objects.
    EXPECT_NE(&cexev::theConditionEvaluator(), &cexev::theSetvarEvaluator());
    EXPECT_EQ(&cexev::theConditionEvaluator(), &cexev::theConditionEvaluator());
    Variant out;
    EXPECT_EQ(cexev::theSetvarEvaluator().Evaluate("5+2", out), 0);
    EXPECT_EQ(out.GetInt(), 7);
}

TEST(ExprEvalTest, RowMatchingBySignature) {
    Variant s, i;
    s.SetString("a");
    i.SetInt(1);
    const Variant* si[] = {&s, &i};
    const Variant* is[] = {&i, &s};
    const Variant* ii[] = {&i, &i};
    const cexev::CExEvRow* table = cexev::OperatorTable();
    // FindRow matches the operator name, the argument count and the argument types in order.
    // String then int appends to the string, int then string appends the string, and two ints add.
    EXPECT_STREQ(cexev::FindRow(table, "+", 2, si)->label, "Append to string");
    EXPECT_STREQ(cexev::FindRow(table, "+", 2, is)->label, "Append string");
    EXPECT_STREQ(cexev::FindRow(table, "+", 2, ii)->label, "Add");
    EXPECT_STREQ(cexev::FindRow(table, "+", 1, ii)->label, "Unary plus");
    // There is no row for unary * or a three-argument +, and names are compared exactly, so "SIN"
    // finds nothing in the function table.
    EXPECT_EQ(cexev::FindRow(table, "*", 1, ii), nullptr);
    EXPECT_EQ(cexev::FindRow(table, "+", 3, ii), nullptr);
    EXPECT_EQ(cexev::FindRow(cexev::FunctionTable(), "SIN", 1, ii), nullptr);
    // Precedence runs from 1 for || to 10 for *, and a unary-only operator such as ~ has 0.
    EXPECT_EQ(cexev::OperatorPrecedence("*"), 10);
    EXPECT_EQ(cexev::OperatorPrecedence("||"), 1);
    EXPECT_EQ(cexev::OperatorPrecedence("~"), 0);
}
