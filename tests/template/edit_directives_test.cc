/*
 * Tests the edit and search directives on a context whose symbol table has a scope pushed for the
 * fixture's lifetime. Edit stores the text as the named value "v", runs the edit directive on " v
 * " plus the edit, and returns the new value, so each case checks one edit in isolation. Other
 * tests check where the result goes when the name is a symbol, an empty value or nothing at all,
 * and that a search publishes its findings in the innermost scope.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/istr.h"
#include "foundation/symtab.h"
#include "template/directives.h"
#include "template/generation.h"

namespace {

class EditTest : public ::testing::Test {
protected:
    // The scope pushed here is the innermost one while a test runs, and the destructor pops it
    // again.
    EditTest() : table_(16) {
        context_.symTable = &table_;
        table_.PushScope(&scope_);
    }
    ~EditTest() override { table_.PopScope(); }

    // The edit of the text, through a named value.
    std::string Edit(const char* text, const char* edit) {
        context_.SetValue(AString("v"), AString(text));
        EditVarDirective(context_, AString(" v ") + edit);
        return context_.FindValue(AString("v"));
    }
    std::string Symbol(const char* name) {
        ANamedSym* sym = table_.Find(IStr(name));
        return sym ? sym->GetValue().Text() : "<none>";
    }

    ASymTable table_;
    ANamedSymList scope_;
    VexoGenerationContext context_;
};

// Per the table, counts beyond the text clamp ("left 30", "right 99"), a negative or non-numeric
// count leaves the text unchanged, headline keeps small words in lower case and all-capital words
// as they are, replace and substitute change every match ("banana" loses both "an"), and remove
// and keep act on the first match only.
TEST_F(EditTest, Edits) {
    struct Case {
        const char* text;
        const char* edit;
        const char* result;
    };
    const Case cases[] = {
        {"abcdef", "left 3", "abc"},
        {"abcdef", "left 30", "abcdef"},
        {"abcdef", "left -1", "abcdef"},
        {"abcdef", "right 2", "ef"},
        {"abcdef", "right 99", "abcdef"},
        {"abcdef", "right 0", ""},
        {"abcdef", "substr 1 2", "bc"},
        {"abcdef", "substr 4 9", "ef"},
        {"abcdef", "substr 1 x", "abcdef"},
        {"abcdef", "substr 9", ""},
        {"of mice and men", "headline", "Of Mice and Men"},
        {"XMLParser rocks", "headline", "XMLParser Rocks"},
        {"  x", "capitalize", "X"},
        {"ß1", "uppercase", "ß1"},  // bytes above 0x7F have no case
        {"banana", "replace an \"\"", "ba"},
        {"a\"b", "replace \"\\\"\" '", "a'b"},
        {"a-b", "replace - \"x y\"", "ax yb"},
        {"aaa", "substitute a ba", "bababa"},  // no rescan of the inserted text
        {"aaaa", "remove_all aa", ""},
        {"a1b22c", "remove_all #+", "abc"},
        {"a1b22c", "remove \"#+\"", "ab22c"},
        {"a1b22c", "keep \"#+\"", "1"},
        {"abc", "keep", ""},
        {"abc", "substitute \"\" x", "abc"},
        {"abc", "replace \"\" x", "abc"},
        {"Buses", "singularize", "Bus"},
        {"glass ", "pluralize", "glasses"},
        {"Boy", "pluralize", "Boys"},
        {"FOXEN", "singularize", "FOX"},
    };
    // Streams the text and the edit so a failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(Edit(c.text, c.edit), c.result) << c.text << " / " << c.edit;
}

TEST_F(EditTest, ResultGoesWhereTheTextCameFrom) {
    // Defined as a symbol with no named value: the edit changes the symbol and creates no named
    // value.
    table_.DefineSymbol(AString("s"), AString("Sym"), 0);
    EditVarDirective(context_, AString(" s uppercase"));
    EXPECT_EQ(Symbol("s"), "SYM");
    EXPECT_EQ(context_.FindValue(AString("s")), nullptr);

    // An empty named value gives way to the symbol of the same name.
    context_.SetValue(AString("s"), AString(""));
    EditVarDirective(context_, AString(" s lowercase"));
    EXPECT_EQ(Symbol("s"), "sym");
    EXPECT_STREQ(context_.FindValue(AString("s")), "");

    // A name nothing has set stays unset, so that a later $$SETVAR is seen.
    EditVarDirective(context_, AString(" fresh pluralize"));
    EXPECT_EQ(context_.FindValue(AString("fresh")), nullptr);
    EXPECT_EQ(table_.Find(IStr("fresh")), nullptr);
    // Blank text names nothing; the call is only expected to return.
    EditVarDirective(context_, AString("   "));
}

TEST_F(EditTest, SearchPublishesItsFindingsInTheInnermostScope) {
    context_.SetValue(AString("t"), AString("abc123"));
    // A found pattern sets the return value "true" and five search.* symbols, read here joined
    // into one string.
    SearchVarDirective(context_, AString(" t \"#+\" "));
    EXPECT_EQ(context_.returnValue, "true");
    EXPECT_EQ(Symbol("search.found") + Symbol("search.pos") + Symbol("search.len") +
                  Symbol("search.rest") + Symbol("search.match"),
              "true336123");
    // The findings are in the fixture's pushed scope and not in the global one.
    EXPECT_NE(scope_.FindText("search.match"), nullptr);
    EXPECT_EQ(table_.GlobalScope()->FindText("search.found"), nullptr);

    // On a miss, search.match is gone and the numeric symbols all read 0.
    SearchVarDirective(context_, AString(" t xyz"));
    EXPECT_EQ(context_.returnValue, "false");
    EXPECT_EQ(Symbol("search.found") + Symbol("search.pos") + Symbol("search.len") +
                  Symbol("search.rest") + Symbol("search.match"),
              "false000<none>");

    // With no pattern given, search.found reads false.
    SearchVarDirective(context_, AString(" t"));
    EXPECT_EQ(Symbol("search.found"), "false");
    // Case is ignored here ("THE" is small), and "then" is not a small word.
    EXPECT_TRUE(IsSmallWord(AString("THE")));
    EXPECT_FALSE(IsSmallWord(AString("then")));
}

}  // namespace
