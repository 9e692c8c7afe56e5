/*
 * Tests the variable directives: `ApplySetvarArithmetic`, `SetVarDirective` for scalars, arrays
 * (`name[]`) and associations (`name{key}`), `ClearVarDirective`, `SetDirective` and
 * `SetReturnValueDirective`. `VarTest` builds a context as a run has it. Its symbol table holds a
 * model scope pushed above the global one, and it has maps of string arrays and associations. The
 * directives fill those maps and the fixture's destructor frees them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/istr.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/references.h"
#include "tests/template/support/tem_test_support.h"

namespace {

TEST(ApplySetvarArithmetic, ComputesAgainstTheOldValue) {
    struct Case {
        const char* old;
        const char* value;
        const char* result;
    };
    // An old value that is not a number counts as 0, and `+2` reads as `+= 2`. `7 / 2` stays
    // integral (3) while `7 / 2.0` gives 3.5, and comparisons and logic give `true` or `false`. An
    // expression that cannot be computed, or whose result is a string, leaves the value exactly as
    // written.
    const Case cases[] = {
        {"0", "= 1 + 2", "3"},
        {"5", "+= 2", "7"},
        {"5", "+2", "7"},
        {"5", "-= 7", "-2"},
        {"-3", "+= 1", "-2"},  // a signed old value keeps its sign
        {"abc", "+= 2", "2"},
        {"", "-= 2", "-2"},
        {"1.5", "+= 1", "2.5"},
        {"0", "= 7 / 2.0", "3.5"},
        {"0", "= 7 / 2", "3"},
        {"0", "= 1 < 2", "true"},
        {"0", "= true && false", "false"},
        {"0", "= y + 1", "= y + 1"},  // fails twice: the value as written
        {"0", "=", "="},
        {"0", "Hello world", "Hello world"},
        {"4", "+ = 1", "5"},                // white space is dropped first
        {"0", "= \"text\"", "= \"text\""},  // a string result is not a number
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ApplySetvarArithmetic(AString(c.old), AString(c.value)).Text(), c.result)
            << c.old << " " << c.value;
}

// A context with a symbol table and both maps, as a run has them.
class VarTest : public ::testing::Test {
protected:
    // Pushing `modelScope_` puts one scope above the global one, which is the case where a plain
    // `$$SETVAR` writes to the global scope.
    VarTest() : table_(64) {
        context_.symTable = &table_;
        context_.strArrays = &arrays_;
        context_.assocArrays = &assocs_;
        table_.PushScope(&modelScope_);
    }
    // The maps hold their arrays as `void*`, so each is cast back to the type the directives
    // stored and deleted here. The scope is popped to balance the constructor's push.
    ~VarTest() override {
        table_.PopScope();
        arrays_.ForEach([](const char*, void* p) { delete static_cast<StrSet*>(p); });
        assocs_.ForEach([](const char*, void* p) { delete static_cast<StrAssocArray*>(p); });
    }

    void SetVar(const char* args) { SetVarDirective(context_, AString(args), SetvarScope::Any); }
    std::string Symbol(const char* name) {
        ANamedSym* sym = table_.Find(IStr(name));
        return sym ? sym->GetValue().Text() : "<none>";
    }
    std::vector<std::string> Array(const char* name) {
        auto* set = static_cast<StrSet*>(arrays_.Get(name));
        if (set == nullptr) return {"<none>"};
        std::vector<std::string> out;
        for (int i = 0; i < set->Count(); ++i) out.emplace_back(set->GetAt(i).Text());
        return out;
    }

    ASymTable table_;
    ANamedSymList modelScope_;
    NamePtrMap arrays_;
    NamePtrMap assocs_;
    VexoGenerationContext context_;
    temtest::MessageCapture messages_;
};

// With a loop scope on top, a new name goes to the loop scope, and an existing global one is
// updated where it lives (`1 + 5` gives 6). `Local` instead makes a new `top` in the loop scope.
// `Global` always writes to the global scope.
TEST_F(VarTest, PlainFormChoosesItsScope) {
    SetVar(" top 1");  // one scope above the global one: global
    EXPECT_NE(table_.GlobalScope()->FindText("top"), nullptr);

    ANamedSymList loop;
    table_.PushScope(&loop);
    SetVar(" inner 2");
    SetVar(" top += 5");
    SetVarDirective(context_, AString(" g 3"), SetvarScope::Global);
    SetVarDirective(context_, AString(" top 9"), SetvarScope::Local);
    EXPECT_NE(loop.FindText("inner"), nullptr);
    EXPECT_STREQ(table_.GlobalScope()->FindText("top")->GetValue().Text(), "6");
    EXPECT_STREQ(loop.FindText("top")->GetValue().Text(), "9");
    EXPECT_NE(table_.GlobalScope()->FindText("g"), nullptr);
    // Popped here so that the destructor's pop removes the model scope it pushed.
    table_.PopScope();
}

TEST_F(VarTest, PlainValuesAndTheMissingValueError) {
    context_.currentLine = 12;
    SetVar(" q \"a \\\"b\\\" c\"");
    SetVar(" half \"open");
    SetVar(" x=1");
    SetVar(" name");
    SetVar(" name   ");
    EXPECT_EQ(Symbol("q"), "a \"b\" c");
    EXPECT_EQ(Symbol("half"), "open");
    EXPECT_EQ(Symbol("x"), "1");
    EXPECT_EQ(Symbol("name"), "<none>");
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{
                  "E: $$SETVAR directive requires a variable and a value, line 12:  name",
                  "E: $$SETVAR directive requires a variable and a value, line 12:  name   "}));
}

// `|` keeps first-seen order and drops duplicates. After the passing cases `r` holds `[1]`. Each
// failing expression must give exactly one syntax message and leave `r` unchanged.
TEST_F(VarTest, SetExpressions) {
    SetVar(" a[] = [x, y z]");
    SetVar(" b[] = [y, \"w v\"]");
    struct Case {
        const char* expression;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"[]", {}},
        {"a[] | b[]", {"x", "y", "z", "w v"}},
        {"a[] & b[]", {"y"}},
        {"a[] - b[]", {"x", "z"}},
        {"a[] | b[] & [y]", {"x", "y", "z"}},  // '&' binds tighter than '|'
        {"(a[] | b[]) & [y, z]", {"y", "z"}},
        {"[a,a,b]", {"a", "b"}},
        {" ( [1] ) ", {"1"}},
    };
    for (const Case& c : cases) {
        SetVar((std::string(" r[] = ") + c.expression).c_str());
        EXPECT_EQ(Array("r"), c.items) << c.expression;
    }
    EXPECT_TRUE(messages_.lines.empty());

    const char* failing[] = {"missing[]", "[a", "[a, !]", "(a[]", "a[] x", "a [x]", "[\"open]"};
    for (const char* expression : failing) {
        messages_.lines.clear();
        SetVar((std::string(" r[] = ") + expression).c_str());
        ASSERT_EQ(messages_.lines.size(), 1u) << expression;
        EXPECT_NE(messages_.lines[0].find("$$SETVAR of r - expression found with syntax\nerror"),
                  std::string::npos);
        EXPECT_EQ(Array("r"), (std::vector<std::string>{"1"})) << expression;  // unchanged
    }
}

// `+=` adds an item once only, and a quoted item stays whole, while the unquoted `b c` inside a
// bracket list becomes two items. Adding an array that does not exist adds nothing, `s[] -= s[]`
// empties `s`, and a bare `s[]` removes the array entirely.
TEST_F(VarTest, ArrayOperatorsAndDeletion) {
    SetVar(" s[] += a");
    SetVar(" s[] += a");
    SetVar(" s[] += \"b c\"");
    SetVar(" t[3] = [b c, d]");
    SetVar(" s[] += t[]");
    EXPECT_EQ(Array("s"), (std::vector<std::string>{"a", "b c", "b", "c", "d"}));
    SetVar(" s[] -= t[]");
    SetVar(" s[] -= a");
    SetVar(" s[] += nosuch[]");
    EXPECT_EQ(Array("s"), (std::vector<std::string>{"b c"}));
    SetVar(" s[] -= s[]");
    EXPECT_EQ(Array("s"), (std::vector<std::string>{}));
    SetVar(" s[]");
    EXPECT_EQ(Array("s"), (std::vector<std::string>{"<none>"}));

    SetVar(" s[] ! x");
    SetVar(" s[] =  ");
    SetVar(" s[ = a");
    EXPECT_EQ(messages_.lines,
              (std::vector<std::string>{
                  "W: Expecting operator '+=', '-=' or '=' or EOL after $$SETVAR s[] ... : s[] ! x",
                  "E: Value missing after $$SETVAR: s[] =  ",
                  "E: $$SETVAR syntax error (array?):  s[ = a"}));
}

// A key's leading blanks are dropped and its trailing ones kept, so `{ two words }` stores `two
// words `. A key with no value removes that key, and `m{ }` removes the whole association.
// `ClearVarDirective` removes an array, an association (even written as `m {}`) or a scalar, and
// is also given a name that was never set.
TEST_F(VarTest, AssociationsAndClearVar) {
    SetVar(" m{key} value");
    SetVar(" m { two words } \"\\\"quoted\\\"\"");
    auto* m = static_cast<StrAssocArray*>(assocs_.Get("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->At(AString("key")).Text(), "value");
    EXPECT_STREQ(m->At(AString("two words ")).Text(), "quoted");
    SetVar(" m{key}");
    EXPECT_FALSE(m->Contains(AString("key")));
    SetVar(" m{");
    SetVar(" m{key value");
    EXPECT_EQ(messages_.lines, (std::vector<std::string>{"W: Malformed $$SETVAR m{... : m{",
                                                         "E: Malformed $$setvar:  m{key value"}));
    SetVar(" m{ }  ");
    EXPECT_EQ(assocs_.Get("m"), nullptr);

    SetVar(" a[] += x");
    SetVar(" m{k} v");
    SetVar(" v 1");
    ClearVarDirective(context_, AString(" a[]"));
    ClearVarDirective(context_, AString(" m {}"));
    ClearVarDirective(context_, AString(" v"));
    ClearVarDirective(context_, AString(" never"));
    EXPECT_EQ(arrays_.Get("a"), nullptr);
    EXPECT_EQ(assocs_.Get("m"), nullptr);
    EXPECT_EQ(Symbol("v"), "<none>");
}

// `SetDirective` unescapes a quoted value but keeps the backslashes of an unquoted one, and blanks
// around the value are trimmed. `SetReturnValueDirective` strips the quotes and the surrounding
// blanks as well.
TEST_F(VarTest, SetAndReturnValue) {
    SetDirective(context_, AString(" greeting  \"say \\\"hi\\\"\"  "));
    SetDirective(context_, AString(" plain  a \\\"b\\\" "));
    EXPECT_STREQ(context_.FindValue(AString("greeting")), "say \"hi\"");
    EXPECT_STREQ(context_.FindValue(AString("plain")), "a \\\"b\\\"");
    SetReturnValueDirective(context_, AString("  \"done\" "));
    EXPECT_STREQ(context_.returnValue.Text(), "done");
}

}  // namespace
