/*
 * Tests for ARegex. Each Case gives a pattern, a text and a start offset, then the expected
 * position and length of the first match, where 0 and 0 mean no match. The cases pin down the
 * dialect as the expectations show it. That covers the longest match between alternatives,
 * anchors, escape classes, operator characters that turn ordinary, and the fault text for patterns
 * not compiled as written. Further tests cover the end limit on start positions, the compiled
 * state, very long texts and very deep nesting.
 */
#include "foundation/regex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// When len is 0 no match was found, and pos is then 0 as well.
struct Case {
    const char* pattern;
    const char* text;
    int start;
    int pos, len;
};

// Uses the Match overload that fills a StrRange and searches from a start offset.
void Check(const Case& c) {
    ARegex re(c.pattern);
    StrRange r;
    re.Match(r, AString(c.text), c.start);
    EXPECT_EQ(r.pos, c.pos) << "pattern '" << c.pattern << "' text '" << c.text << "'";
    EXPECT_EQ(r.len, c.len) << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

TEST(ARegex, AtomsAndLongestMatch) {
    // As these cases show, '?' matches any one character while '.' matches only itself, so 'a.c'
    // finds nothing in 'abc', and '#+' finds '12' in 'x12y'.
    const Case cases[] = {
        {"[^;]+", "a;b", 0, 0, 1},   {"[^;]+", "a;b", 1, 2, 1},
        {"a*", "baa", 0, 1, 2},  // the empty match at 0 is never reported
        {"#+", "x12y", 0, 1, 2},     {"@$%", "3ab", 0, 1, 2},
        {"a.c", "a.c", 0, 0, 3},     {"a.c", "abc", 0, 0, 0},
        {"a?c", "abc", 0, 0, 3},     {"a?c", "a.c", 0, 0, 3},
        {"$+", "  ab c", 0, 2, 2},   {"ab|abcd|abc", "xabcd", 0, 1, 4},  // longest alternative wins
        {"(ab)+", "ababa", 0, 0, 4}, {"a(b|c)*d", "abcbd", 0, 0, 5},
        {"x%y", "y", 0, 0, 1},       {"zz", "abc", 0, 0, 0},
        {"b", "abc", 5, 0, 0},  // start past the end
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, Anchors) {
    // A '^' at the very start ties the match to the start offset and one at the very end ties it
    // to the end of the text; anywhere else, or escaped, it is an ordinary character.
    const Case cases[] = {
        {"^ab", "xab", 0, 0, 0},
        {"^ab", "abx", 0, 0, 2},
        {"ab^", "xab", 0, 1, 2},
        {"ab^", "abx", 0, 0, 0},
        {"^ab^", "ab", 0, 0, 2},
        {"^ab^", "abab", 0, 0, 0},
        {"^b", "ab", 1, 1, 1},    // anchored to the start position given
        {"a\\^", "a^", 0, 0, 2},  // an escaped '^' is an ordinary character
        {"\\^a", "^a", 0, 0, 2},
        {"a^b", "a^b", 0, 0, 3},  // inside the pattern '^' is ordinary
        {"^[a-zA-Z0-9_]+\\[\\]^", "my_list[]", 0, 0, 9},
        {"^[a-zA-Z0-9_]+\\[\\]^", "my list[]", 0, 0, 0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, EscapesAndClasses) {
    // Each upper-case escape matches the complement of its lower-case one, and a '-' first or last
    // in brackets is literal; an unclosed '[' still acts as a class, while '[]a' matches nothing.
    const Case cases[] = {
        {"\\d+", "ab42", 0, 2, 2},     {"\\D+", "42ab", 0, 2, 2},  {"\\s+", "a \t b", 0, 1, 3},
        {"\\S+", "  ab", 0, 2, 2},     {"\\w+", "1a_b2", 0, 1, 3}, {"\\W+", "ab!?", 0, 2, 2},
        {"\\i+", "-a.b_1-", 0, 1, 5},  {"\\I", "ab-", 0, 2, 1},    {"\\p+", "ab.,;c", 0, 2, 3},
        {"\\P+", "..ab", 0, 2, 2},     {"a\\*", "a*", 0, 0, 2},    {"\\\\", "a\\b", 0, 1, 1},
        {"\\t", "a\tb", 0, 1, 1},      {"\\n", "a\nb", 0, 1, 1},   {"[a-c]+", "xbcay", 0, 1, 3},
        {"[^a-c]+", "abxyc", 0, 2, 2}, {"[-a]+", "x-a-", 0, 1, 3}, {"[a-]+", "-a", 0, 0, 2},
        {"[\\]x]+", "a]x", 0, 1, 2},   {"[\\d]", "5d", 0, 1, 1},   {"[abc", "xc", 0, 1, 1},
        {"a\\", "a\\", 0, 0, 2},       {"[]a", "a", 0, 0, 0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, OrdinaryOperatorCharacters) {
    const Case cases[] = {
        {"a**", "aa*", 0, 0, 3},  // a second postfix is an ordinary character
        {"|a", "x|a", 0, 1, 2},   // a bar where an element is expected
        {"a||b", "|b", 0, 0, 2}, {"a)b", "ab", 0, 0, 1},  // an unmatched ')' ends the pattern
        {"(a", "a", 0, 0, 1},                             // a missing ')' is tolerated
        {")", ")", 0, 0, 1},
    };
    for (const Case& c : cases) Check(c);
}

// The language reads every pattern (above); these are the ones it cannot read as
// written, which templates are told about.
TEST(ARegex, FaultsOfPatternsNotCompiledAsWritten) {
    // An empty fault means the pattern compiles as written; only the first fault is named.
    const struct {
        const char* pattern;
        const char* fault;
    } cases[] = {
        {"[abc", "'[' opens a class that no ']' closes"},
        {"x[a\\]", "'[' opens a class that no ']' closes"},
        {"[]a", "'[]' is a class of no characters"},
        {"ab[]]", "'[]' is a class of no characters"},
        {"(a|b", "'(' opens a group that no ')' closes"},
        {"()",
         "'()' leaves an alternative empty: a ')' right after '(' is a plain character, "
         "so no ')' closes the group"},
        {"(a|)",
         "'|)' leaves an alternative empty: a ')' right after '|' is a plain "
         "character, so no ')' closes the group"},
        {"(()x))", ""},  // the plain ')' is the inner group's, closed by the next one
        {"(()x))(b", "'(' opens a group that no ')' closes"},
        {"a)b", ""},                                       // the pattern ends at the ')': see below
        {"(a[b", "'[' opens a class that no ']' closes"},  // the first fault is named
        {"ab[[]]", ""},
        {"\\[\\]", ""},
        {"[^]", ""},
        {"[\\]]", ""},
        {"a\\)", ""},
        {")", ""},
        {"a|)", ""},
        {"(a|b)+c", ""},
        {"\\C", ""},
        {"\\Q", ""},
        {"a\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ARegex(c.pattern).Fault(), c.fault) << c.pattern;
    // A ')' that closes no group ends the pattern; what follows it is ignored.
    const struct {
        const char* pattern;
        const char* ignored;
        const char* text;
        int matchLength;
    } ends[] = {
        {"a)b", ")b", "ab", 1}, {"|)", ")", "|)", 1}, {"^ab)c^", ")c", "ab", 2},
        {"(a)b", "", "ab", 2},  {"a|)", "", "a", 1},
    };
    // Ignored returns the text from the unmatched ')' on, and matching shows that text is unused:
    // 'a)b' matches only the 'a' of 'ab'.
    for (const auto& e : ends) {
        const ARegex re(e.pattern);
        EXPECT_EQ(re.Fault(), "") << e.pattern;
        EXPECT_EQ(re.Ignored(), e.ignored) << e.pattern;
        EXPECT_EQ(re.Match(AString(e.text)).len, e.matchLength) << e.pattern;
    }
    // SetPattern replaces the fault left by the unclosed '[' once a valid pattern is set.
    ARegex re("[a");
    re.SetPattern(AString("a"));
    EXPECT_EQ(re.Fault(), "");
}

TEST(ARegex, CommentAndQuotedStringPatterns) {
    const Case cases[] = {
        {"\\C", "x -- note\nnext", 0, 2, 7},
        {"\\C", "a // c", 0, 2, 4},
        {"\\C", "a /* b * c */ d", 0, 2, 11},
        {"\\C", "/**/", 0, 0, 4},
        {"\\Q", "say \"a\\\"b\" now", 0, 4, 6},
        {"\\Q", "\"\" x", 0, 0, 2},
        {"\\Q", "\"open", 0, 0, 0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, HighBytes) {
    // A byte above 127 counts as a character for '?', a negated class, '$' and itself, but not for
    // '#', '@' or '\w'.
    const Case cases[] = {
        {"?", "\xE9", 0, 0, 1},          {"[^a]", "\xE9", 0, 0, 1}, {"$", "\xE9", 0, 0, 1},
        {"#", "\xE9", 0, 0, 0},          {"@", "\xE9", 0, 0, 0},    {"\\w", "\xE9", 0, 0, 0},
        {"\xE9+", "a\xE9\xE9", 0, 1, 2},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, EmptyLoopsTerminate) {
    // Each pattern can loop on empty matches; the matcher must stop those loops and still find the
    // nonempty match, or report none for '((a*)*)*' on 'xyz', where only empty matches exist.
    const Case cases[] = {
        {"(a*)*", "baa", 0, 1, 2},
        {"(a%)+b", "aab", 0, 0, 3},
        {"(a*|b*)*c", "abbac", 0, 0, 5},
        {"((a*)*)*", "xyz", 0, 0, 0},
    };
    for (const Case& c : cases) Check(c);
}

TEST(ARegex, EndLimitsTheStartNotTheMatch) {
    ARegex re("b+");
    AString text("abbb");
    // The third argument bounds where a match may start, not where it stops: a start at 1 is
    // allowed, and 'bbb' runs on to length 3. With an end of 0 only offset 0 is tried, where 'a'
    // fails.
    StrRange r = re.Match(text, 0, 1);
    EXPECT_EQ(r.pos, 1);
    EXPECT_EQ(r.len, 3);
    r = re.Match(text, 0, 0);
    EXPECT_EQ(r.len, 0);
}

TEST(ARegex, CompiledState) {
    ARegex re;
    EXPECT_FALSE(re.IsCompiled());
    // An uncompiled regex reports no match.
    EXPECT_EQ(re.Match(AString("abc")).len, 0);
    re.SetPattern(AString("b"));
    EXPECT_TRUE(re.IsCompiled());
    EXPECT_EQ(re.Match(AString("abc")).pos, 1);
    re.SetPattern(AString(""));
    EXPECT_FALSE(re.IsCompiled());
    EXPECT_EQ(re.Match(AString("abc")).len, 0);
    // A pattern that is only the anchor leaves nothing to compile.
    EXPECT_FALSE(ARegex("^").IsCompiled());
}

TEST(ARegex, LongTextIsMatched) {
    std::string s(100000, 'a');
    s += 'b';
    ARegex re("a+b");
    StrRange r = re.Match(AString(s.c_str()));
    // 100000 'a's and a 'b': the match must cover all 100001 characters from offset 0.
    EXPECT_EQ(r.pos, 0);
    EXPECT_EQ(r.len, 100001);
}

}  // namespace

namespace {

// Groups nested deeper than any real pattern: past a limit '(' matches itself,
// and compiling or matching never overflows the stack.
TEST(ARegex, DeeplyNestedGroupsCompile) {
    // Past the nesting limit '(' is literal, so this pattern needs '(' characters in the text;
    // 'xa' has none, so nothing matches.
    const std::string deep = std::string(100000, '(') + "a" + std::string(100000, ')');
    ARegex re(deep.c_str());
    StrRange r;
    re.Match(r, AString("xa"), 0);
    EXPECT_EQ(r.len, 0);
    // Shallow nesting still compiles as groups.
    Check({"((a))", "xa", 0, 1, 1});
}

}  // namespace
