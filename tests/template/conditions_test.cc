/*
 * Tests that condition text reduces to exactly "true" or "false", both directly through
 * ReduceCondition and through statements whose conditions and loop filters expand references
 * against a symbol table first. Each test runs a table of cases through the same calls and streams
 * the case text so a failure names its input. The last test checks that a condition made of one
 * reference, which takes a shorter way, gives the same verdict as reducing its expanded text.
 */
#include "template/conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/symtab.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"

namespace {

// Per the table, adjacent truth values join as with '&' ("truefalse" is false), empty text is
// true, only the integer 1 counts as true (2, -1 and 1.0 are false), and text that fails to
// evaluate ("Abc", "1+") reduces to false.
TEST(ConditionTest, ExpandedTextsReduceToTrueOrFalse) {
    struct Case {
        const char* text;
        bool verdict;
    } cases[] = {
        {"true", true},
        {"(true&true)", true},
        {"truetrue", true},
        {"", true},
        {"true&false", false},
        {"truefalse", false},
        {"false", false},
        {"(false)", false},
        {"true|false", true},
        {"false|false", false},
        {"false|true", true},
        {"5>3", true},
        {"false>3", false},
        {"1", true},
        {"0==0", true},
        {"2", false},
        {"-1", false},
        {"1.0", false},
        {"!true", false},
        {"Abc", false},
        {"1+", false},
        // Model text is rewritten too, on both sides of a comparison alike.
        {"\"FLAG\"==\"FLAG\"", true},
        {"\"FLAG\"==\"FLAT\"", false},
    };
    for (const Case& c : cases) {
        // ReduceCondition rewrites the text in place, so each case gets its own AString.
        AString text(c.text);
        ReduceCondition(text, CurrentRun());
        EXPECT_EQ(std::string(text.Text()), c.verdict ? "true" : "false") << c.text;
    }
}

// Returns a bool rather than rewriting text; a quoted string, any number other than 1, and
// unparsable text such as "(" all give false.
TEST(ConditionTest, TheEvaluatorAcceptsOnlyBoolTrueAndTheIntOne) {
    EXPECT_TRUE(EvaluateInlineCondition(AString("true|false"), CurrentRun()));  // 1|0 is the int 1
    EXPECT_TRUE(EvaluateInlineCondition(AString("2>1"), CurrentRun()));
    EXPECT_FALSE(EvaluateInlineCondition(AString("3"), CurrentRun()));
    EXPECT_FALSE(EvaluateInlineCondition(AString("\"x\""), CurrentRun()));
    EXPECT_FALSE(EvaluateInlineCondition(AString("("), CurrentRun()));
}

// '&' and '|' join integers: a truth value or a text beside one fails the condition, which
// is then named as the cause; a failure elsewhere, or integers, name none.
TEST(ConditionTest, ALoneBitOperatorIsNamedWhenItsOperandsFailTheCondition) {
    // misused is the operator character the reduction should name, or 0 where none is named.
    struct Case {
        const char* text;
        char misused;
    } cases[] = {
        {"true & !false", '&'}, {"5 > 3 & true", '&'}, {"!true | false", '|'},
        {"Motor & 1", '&'},     {"5 & 1", 0},          {"true && !false", 0},
        {"5 > 3 && true", 0},   {"\"a\" < 3 & 1", 0},  {"!true || 5 > 3 | 1", '|'},
        {"Motor == 1", 0},
    };
    for (const Case& c : cases) {
        AString text(c.text);
        // Starts at 0, the value a case expects when the reduction names no operator.
        char misused = 0;
        ReduceCondition(text, CurrentRun(), &misused);
        EXPECT_EQ(misused, c.misused) << c.text;
    }
}

// Conditions here go through statements, so references such as <n> expand against the context's
// symbol table before the text is reduced.
TEST(ConditionTest, StatementConditionsAndFiltersOverReferences) {
    ASymTable table(16);
    VexoGenerationContext context;
    context.symTable = &table;
    table.DefineSymbol(AString("n"), AString("5"), 1);
    table.DefineSymbol(AString("blank"), AString(""), 1);

    struct Case {
        const char* condition;
        bool verdict;
    } cases[] = {
        {"<n> > 3", true},                       // the blanks of the constant go, 5>3
        {"<n> < 3", false}, {"<m> > 3", false},  // undefined reads false: 0>3
        {"<blank>", true},                       // an empty expansion
        {"  ", true},                            // nothing left after the blanks go
        {"<m|true>", true}, {"!<m>", true},      // !false becomes !0
        {"<n>==5", true},
    };
    for (const Case& c : cases) {
        // A fresh statement for each case, so no condition carries over from the case before.
        TemSimpleStmt stmt;
        stmt.SetCondition(c.condition);
        EXPECT_EQ(stmt.IsConditionTrue(context), c.verdict) << c.condition;
    }

    // A statement with no condition set, and a loop with no iter args, are both expected to count
    // as true.
    TemSimpleStmt unconditional;
    EXPECT_TRUE(unconditional.IsConditionTrue(context));
    TemWhileStmt loop;
    EXPECT_TRUE(IsFilterTrue(loop, context));
    // Gives false while "<n>==5" below gives true, so the filter follows the verdict of the iter
    // args after expansion.
    loop.SetIterArgs("<n> = = 4");
    EXPECT_FALSE(IsFilterTrue(loop, context));
    loop.SetIterArgs("<n>==5");
    EXPECT_TRUE(IsFilterTrue(loop, context));
}

// A condition that is one reference takes a shorter way to its verdict; it must be the
// verdict of the expanded text's reduction, whatever the reference reads.
TEST(ConditionTest, ALoneReferenceGivesTheVerdictOfItsReducedText) {
    ASymTable table(16);
    VexoGenerationContext context;
    context.symTable = &table;
    // The values cover case ("TRUE" reads false), compound text ("true|false"), surrounding
    // blanks, an empty value and a number other than 1.
    const char* symbols[][2] = {{"t", "true"},   {"f", "false"}, {"one", "1"},
                                {"two", "2"},    {"up", "TRUE"}, {"either", "true|false"},
                                {"blank", ""},   {"n", "5"},     {"both", "true&true"},
                                {"sp", " true "}};
    for (const auto& s : symbols) table.DefineSymbol(AString(s[0]), AString(s[1]), 1);

    struct Case {
        const char* condition;
        bool verdict;
    } cases[] = {
        {"<t>", true},
        {"<f>", false},
        {"<one>", true},
        {"<two>", false},
        {"<up>", false},
        {"<either>", true},
        {"<blank>", true},
        {"<n>", false},
        {"<both>", true},
        {"<sp>", true},
        {"<m>", false},
        {"<m|true>", true},
        {"<m|1>", true},
        {"<n=5>", true},
        {"<n=4>", false},
        {"<!n=5>", false},
        {"<!m>", true},
        {"<@n>", true},
        {"<@m>", false},
        {" <t> ", true},
        {"<n#only_digits>", true},
        {"<t#only_digits>", false},
    };
    for (const Case& c : cases) {
        TemSimpleStmt stmt;
        stmt.SetCondition(c.condition);
        // The case must take the shorter way; without a sole reference it would only test the
        // general path again.
        ASSERT_NE(stmt.condition.soleReference, nullptr) << c.condition;
        AString reduced;
        // The long way: evaluate the condition to its reduced text; the next check compares it
        // with the short way through IsConditionTrue.
        stmt.condition.Evaluate(reduced, context, 1);
        EXPECT_EQ(std::string(reduced.Text()), c.verdict ? "true" : "false") << c.condition;
        EXPECT_EQ(stmt.IsConditionTrue(context), c.verdict) << c.condition;
    }
    // Two references side by side are no sole reference; "<t><f>" expands to "truefalse", which
    // reduces to false as in the first test.
    TemSimpleStmt twoParts;
    twoParts.SetCondition("<t><f>");
    EXPECT_EQ(twoParts.condition.soleReference, nullptr);
    EXPECT_FALSE(twoParts.IsConditionTrue(context));
}

}  // namespace
